-- Notes schema
CREATE TABLE IF NOT EXISTS notes (
    id          INTEGER PRIMARY KEY AUTOINCREMENT,
    title       VARCHAR(200) NOT NULL DEFAULT '',
    body        TEXT,
    created_at  TIMESTAMP WITH TIME ZONE DEFAULT CURRENT_TIMESTAMP,
    folder_id   INT REFERENCES folders(id) ON DELETE CASCADE
);

CREATE INDEX idx_notes_title ON notes (title);

/* Recent notes per folder */
SELECT f.name, COUNT(*) AS n, MAX(n.created_at) AS latest
FROM notes n
LEFT JOIN folders f ON f.id = n.folder_id
WHERE n.title LIKE 'Meeting%' AND n.body IS NOT NULL
GROUP BY f.name
HAVING COUNT(*) > 5
ORDER BY latest DESC
LIMIT 10 OFFSET 0;

UPDATE notes SET title = 'It''s done', body = NULL WHERE id IN (1, 2, 3);
INSERT INTO notes (title, body) VALUES ("quoted", 'text'), ('x', 'y');
WITH recent AS (SELECT * FROM notes WHERE created_at > NOW() - INTERVAL '7 days')
SELECT CASE WHEN count(*) > 0 THEN 'some' ELSE 'none' END FROM recent;
