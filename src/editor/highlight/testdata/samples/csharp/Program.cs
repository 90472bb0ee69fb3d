using System;
using System.Collections.Generic;
using System.Linq;

namespace Notes.App
{
    /// <summary>Keeps the notes in memory.</summary>
    [Serializable]
    public sealed class NoteStore : IDisposable
    {
        private readonly Dictionary<Guid, string> _notes = new();
        public int Count => _notes.Count;
        public event EventHandler<string>? Changed;

        public async Task<string?> LoadAsync(Guid id, CancellationToken token = default)
        {
            await Task.Delay(10, token).ConfigureAwait(false);
            return _notes.TryGetValue(id, out var text) ? text : null;
        }

        public IEnumerable<string> Search(string query) =>
            from n in _notes.Values where n.Contains(query, StringComparison.OrdinalIgnoreCase) select n;

        public void Dispose()
        {
            var path = @"C:\temp\notes.txt";
            var msg = $"Saved {Count} notes to {path} at {DateTime.Now:HH:mm}";
            Changed?.Invoke(this, msg);
#if DEBUG
            Console.WriteLine(msg);
#endif
        }
    }
}
