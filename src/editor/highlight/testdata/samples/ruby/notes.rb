# frozen_string_literal: true
require 'json'

module Notes
  # A note store.
  class Store
    include Enumerable
    attr_reader :path

    LIMIT = 1_000

    def initialize(path = "#{Dir.home}/notes.json")
      @path = path
      @@instances ||= 0
      @notes = File.exist?(path) ? JSON.parse(File.read(path), symbolize_names: true) : []
    end

    def each(&block) = @notes.each(&block)

    def search(query)
      select { |n| n[:title] =~ /#{Regexp.escape(query)}/i }
    end

    def to_s
      <<~TEXT
        Store at #{@path}
        with #{count} notes
      TEXT
    end

    def save!
      File.write(path, JSON.pretty_generate(@notes)) unless @notes.empty?
    rescue Errno::EACCES => e
      warn "cannot save: #{e.message}"
      raise
    end
  end
end

store = Notes::Store.new
puts store.search('todo').map { _1[:title] }.join(', ') if __FILE__ == $0
sym = :symbol; h = { key: 'value', 'other' => %w[a b c] }; r = 1..10
