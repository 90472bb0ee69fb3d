import Foundation
import SwiftUI

/// Keeps the notes.
@MainActor
final class NoteStore: ObservableObject {
    @Published private(set) var notes: [Note] = []
    private let url: URL
    static let shared = NoteStore(url: .documentsDirectory.appending(path: "notes.json"))

    init(url: URL) { self.url = url }

    func load() async throws {
        let (data, _) = try await URLSession.shared.data(from: url)
        notes = try JSONDecoder().decode([Note].self, from: data)
    }

    func title(at index: Int) -> String? {
        guard notes.indices.contains(index) else { return nil }
        return "Note \(index): \(notes[index].title)"
    }
}

struct Note: Codable, Identifiable, Hashable {
    let id: UUID
    var title: String
    var tags: Set<String> = []
}

enum Sort: String, CaseIterable { case title, date }

extension Array where Element == Note {
    mutating func sort(by sort: Sort) {
        switch sort {
        case .title: self.sort { $0.title < $1.title }
        case .date: break
        }
    }
}
let multi = """
    Multi-line \(1 + 2)
    """
let hex = 0xFF, bin = 0b1010, f = 1.5e3
let raw = #"raw \(not) "interpolated""#
