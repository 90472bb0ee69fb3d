<!DOCTYPE html>
<html>
<head><title><?= htmlspecialchars($title) ?></title></head>
<body>
<?php
declare(strict_types=1);

namespace App\Notes;

use App\Store\{NoteStore, Cache};

/**
 * Lists the notes.
 */
final class NoteList extends Base implements \Countable
{
    private const LIMIT = 50;

    public function __construct(private readonly NoteStore $store, protected ?Cache $cache = null) {}

    public function count(): int
    {
        return count($this->store->all());
    }

    public static function render(array $notes): string
    {
        $html = '';
        foreach ($notes as $i => $note) {
            $html .= "<li id=\"note-{$note['id']}\">{$note->title} #$i</li>";
        }
        $text = <<<EOT
        Total: {$this->count()} notes
        EOT;
        $raw = <<<'RAW'
        No $interpolation
        RAW;
        return $html . $text . $raw . match (true) { $i > 1 => 'many', default => 'few' };
    }
}
?>
<p>Footer</p>
</body>
</html>
