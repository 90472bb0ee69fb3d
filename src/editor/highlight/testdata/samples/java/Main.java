package com.example.notes;

import java.util.*;
import java.util.stream.Collectors;

/**
 * Entry point.
 * @author someone
 * @see NoteStore
 */
@SuppressWarnings("unchecked")
public final class Main<T extends Comparable<T>> implements Runnable {
    private static final long LIMIT = 1_000_000L;
    private final Map<String, List<T>> index = new HashMap<>();

    @Override
    public void run() {
        var words = List.of("alpha", "beta", "gamma");
        String joined = words.stream()
            .filter(w -> w.length() > 4)
            .map(String::toUpperCase)
            .collect(Collectors.joining(", "));
        char c = '\u0041';
        double d = 3.0e-2d;
        int hex = 0xCAFE;
        String block = """
            Hello, "text block"
            """;
        System.out.printf("%s %c %f %d %s%n", joined, c, d, hex, block);
        try (var scanner = new Scanner(System.in)) {
            if (scanner.hasNext() && LIMIT > 0) throw new IllegalStateException("stop");
        } catch (IllegalStateException | NoSuchElementException e) {
            e.printStackTrace();
        }
    }

    public static void main(String... args) { new Main<String>().run(); }
}
