package com.example.notes

import kotlinx.coroutines.*

/** A note with a [title]. */
data class Note(val id: Long, var title: String = "", val tags: List<String> = emptyList())

sealed interface Result<out T> {
    data class Ok<T>(val value: T) : Result<T>
    object Failed : Result<Nothing>
}

@JvmInline
value class NoteId(val raw: Long)

suspend fun load(id: Long): Result<Note> = withContext(Dispatchers.IO) {
    val note = Note(id, title = "Note #$id", tags = listOf("a", "b"))
    if (note.title.isBlank()) Result.Failed else Result.Ok(note)
}

fun main() = runBlocking {
    val notes = (1..3).map { async { load(it.toLong()) } }.awaitAll()
    notes.forEach { r ->
        when (r) {
            is Result.Ok -> println("${r.value.title}: ${r.value.tags.size} tags")
            Result.Failed -> println("failed")
        }
    }
    val raw = """
        |multi ${notes.size}
        |line
    """.trimMargin()
    val hex = 0xFF_FFL; val c = 'c'; val d = 1.5e3f
    println(raw + hex + c + d)
}
