<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de" sourcelanguage="en">
<context>
    <name>Tavrix</name>
    <message>
        <source>An unknown error occurred.</source>
        <translation>Ein unbekannter Fehler ist aufgetreten.</translation>
    </message>
    <message>
        <source>Cannot open the folder &quot;%1&quot;: %2.</source>
        <translation>Der Ordner „%1“ lässt sich nicht öffnen: %2.</translation>
    </message>
    <message>
        <source>there is no such folder</source>
        <translation>es gibt keinen solchen Ordner</translation>
    </message>
    <message>
        <source>it is not a folder</source>
        <translation>es ist kein Ordner</translation>
    </message>
    <message>
        <source>you have no permission to read it</source>
        <translation>Sie dürfen ihn nicht lesen</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Kopieren</translation>
    </message>
    <message>
        <source>Select &amp;All</source>
        <translation>&amp;Alles auswählen</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
    <message>
        <source>Pages</source>
        <translation>Seiten</translation>
    </message>
    <message>
        <source>Drive</source>
        <translation>Laufwerk</translation>
    </message>
    <message>
        <source>Mounted volumes</source>
        <translation>Eingehängte Datenträger</translation>
    </message>
    <message>
        <source>Folders</source>
        <translation>Ordner</translation>
    </message>
    <message>
        <source>The chosen folder and its subfolders; Enter opens a folder</source>
        <translation>Der gewählte Ordner und seine Unterordner; Eingabe öffnet einen Ordner</translation>
    </message>
    <message>
        <source>Files in the folder</source>
        <translation>Dateien im Ordner</translation>
    </message>
    <message>
        <source>Progress</source>
        <translation>Fortschritt</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>Vorschau</translation>
    </message>
    <message>
        <source>What Execute would do to each entry</source>
        <translation>Was „Ausführen“ mit jedem Eintrag täte</translation>
    </message>
    <message>
        <source>Preview summary</source>
        <translation>Zusammenfassung der Vorschau</translation>
    </message>
    <message>
        <source>Entry in hand</source>
        <translation>Aktueller Eintrag</translation>
    </message>
    <message>
        <source>Entries renamed</source>
        <translation>Umbenannte Einträge</translation>
    </message>
    <message>
        <source>Email Support</source>
        <translation>E-Mail an den Support</translation>
    </message>
    <message>
        <source>Homepage of Tavrix</source>
        <translation>Homepage von Tavrix</translation>
    </message>
    <message>
        <source>Select Directory By Path</source>
        <translation>Ordner über seinen Pfad wählen</translation>
    </message>
    <message>
        <source>Insert {$1}</source>
        <translation>{$1} einfügen</translation>
    </message>
    <message>
        <source>Old Filename Pattern </source>
        <translation>Altes Namensmuster </translation>
    </message>
    <message>
        <source> (e.g.  *.txt, IMG*-*.JPG)</source>
        <translation> (z. B.  *.txt, IMG*-*.JPG)</translation>
    </message>
    <message>
        <source>New Filename Pattern</source>
        <translation>Neues Namensmuster</translation>
    </message>
    <message>
        <source>(e.g.   {$1}.ini,  IMG{$2}--{$1}.JPG   )</source>
        <translation>(z. B.   {$1}.ini,  IMG{$2}--{$1}.JPG   )</translation>
    </message>
    <message>
        <source>Filename Mask</source>
        <translation>Dateimaske</translation>
    </message>
    <message>
        <source>You can also use {$1} to reference the text that the first &apos;*&apos; on behalf of. And use {$2} for the second and son.</source>
        <translation>Mit {$1} setzen Sie den Text ein, für den das erste &apos;*&apos; steht, mit {$2} den des zweiten, und so weiter.</translation>
    </message>
    <message>
        <source>Include Sub Folders</source>
        <translation>Mit Unterordnern</translation>
    </message>
    <message>
        <source>&amp;Execute</source>
        <translation>&amp;Ausführen</translation>
    </message>
    <message>
        <source>Result</source>
        <translation>Ergebnis</translation>
    </message>
    <message>
        <source>File List </source>
        <translation>Dateiliste </translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stopp</translation>
    </message>
    <message>
        <source>&amp;Undo</source>
        <translation>&amp;Rückgängig</translation>
    </message>
    <message>
        <source>Show the preview in a window</source>
        <translation>Die Vorschau in einem Fenster zeigen</translation>
    </message>
    <message>
        <source>renamed</source>
        <translation>umbenannt</translation>
    </message>
    <message>
        <source>will be renamed</source>
        <translation>wird umbenannt</translation>
    </message>
    <message>
        <source>unchanged</source>
        <translation>unverändert</translation>
    </message>
    <message>
        <source>skipped: %1</source>
        <translation>übersprungen: %1</translation>
    </message>
    <message>
        <source>folder not read: %1</source>
        <translation>Ordner nicht gelesen: %1</translation>
    </message>
    <message>
        <source>Entry</source>
        <translation>Eintrag</translation>
    </message>
    <message>
        <source>New name</source>
        <translation>Neuer Name</translation>
    </message>
    <message>
        <source>Outcome</source>
        <translation>Ergebnis</translation>
    </message>
    <message numerus="yes">
        <source>%1 renamed</source>
        <translation>
            <numerusform>%1 umbenannt</numerusform>
            <numerusform>%1 umbenannt</numerusform>
        </translation>
    </message>
    <message>
        <source>%1,%2</source>
        <translation>%1.%2</translation>
    </message>
    <message>
        <source>%1 to rename</source>
        <translation>%1 umzubenennen</translation>
    </message>
    <message numerus="yes">
        <source>%1 skipped</source>
        <translation>
            <numerusform>%1 übersprungen</numerusform>
            <numerusform>%1 übersprungen</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 unchanged</source>
        <translation>
            <numerusform>%1 unverändert</numerusform>
            <numerusform>%1 unverändert</numerusform>
        </translation>
    </message>
    <message>
        <source>1 folder not read</source>
        <translation>1 Ordner nicht gelesen</translation>
    </message>
    <message>
        <source>%1 folders not read</source>
        <translation>%1 Ordner nicht gelesen</translation>
    </message>
    <message>
        <source>Last run: %1</source>
        <translation>Letzter Lauf: %1</translation>
    </message>
    <message numerus="yes">
        <source>Previewing… %1 checked</source>
        <translation>
            <numerusform>Vorschau läuft … %1 geprüft</numerusform>
            <numerusform>Vorschau läuft … %1 geprüft</numerusform>
        </translation>
    </message>
    <message>
        <source>Directry Path</source>
        <translation>Ordnerpfad</translation>
    </message>
    <message>
        <source>Directory:</source>
        <translation>Ordner:</translation>
    </message>
    <message>
        <source>1 entry was skipped</source>
        <translation>1 Eintrag wurde übersprungen</translation>
    </message>
    <message>
        <source>%1 entries were skipped</source>
        <translation>%1 Einträge wurden übersprungen</translation>
    </message>
    <message>
        <source>1 folder could not be read</source>
        <translation>1 Ordner ließ sich nicht lesen</translation>
    </message>
    <message>
        <source>%1 folders could not be read</source>
        <translation>%1 Ordner ließen sich nicht lesen</translation>
    </message>
    <message numerus="yes">
        <source>Stopped! Found and Renamed %n files.</source>
        <translation>
            <numerusform>Angehalten! %n Datei gefunden und umbenannt.</numerusform>
            <numerusform>Angehalten! %n Dateien gefunden und umbenannt.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Finished! Found and Renamed %n files.</source>
        <translation>
            <numerusform>Fertig! %n Datei gefunden und umbenannt.</numerusform>
            <numerusform>Fertig! %n Dateien gefunden und umbenannt.</numerusform>
        </translation>
    </message>
    <message>
        <source>This run cannot be undone: it has no journal.</source>
        <translation>Dieser Lauf lässt sich nicht rückgängig machen: Er hat kein Protokoll.</translation>
    </message>
    <message>
        <source>The journal stopped growing: %1 of these renames are not in it and cannot be undone.</source>
        <translation>Das Protokoll konnte nicht weiter wachsen: %1 dieser Umbenennungen stehen nicht darin und lassen sich nicht rückgängig machen.</translation>
    </message>
    <message>
        <source>The journal of this run is incomplete: %1 of its renames are not in it and stay as they are.</source>
        <translation>Das Protokoll dieses Laufs ist unvollständig: %1 seiner Umbenennungen stehen nicht darin und bleiben, wie sie sind.</translation>
    </message>
    <message>
        <source>The journal of this run is incomplete: the renames made after it stopped growing stay as they are.</source>
        <translation>Das Protokoll dieses Laufs ist unvollständig: Die Umbenennungen, nachdem es nicht weiter wachsen konnte, bleiben, wie sie sind.</translation>
    </message>
    <message>
        <source>Previewing…</source>
        <translation>Vorschau läuft …</translation>
    </message>
    <message>
        <source>%1 stays as typed: the old pattern has no &apos;*&apos;</source>
        <translation>%1 bleibt wie eingegeben: Das alte Muster hat kein &apos;*&apos;</translation>
    </message>
    <message>
        <source>%1 stays as typed: the old pattern has only %2 &apos;*&apos;</source>
        <translation>%1 bleibt wie eingegeben: Das alte Muster hat nur %2 &apos;*&apos;</translation>
    </message>
    <message>
        <source>Cannot undo: %1.</source>
        <translation>Rückgängig machen nicht möglich: %1.</translation>
    </message>
    <message numerus="yes">
        <source>Undo the last run? %n files in %1 get their old names back.</source>
        <translation>
            <numerusform>Den letzten Lauf rückgängig machen? %n Datei in %1 erhält ihren alten Namen zurück.</numerusform>
            <numerusform>Den letzten Lauf rückgängig machen? %n Dateien in %1 erhalten ihre alten Namen zurück.</numerusform>
        </translation>
    </message>
    <message>
        <source>Cannot undo: %1; nothing was changed.</source>
        <translation>Rückgängig machen nicht möglich: %1; nichts wurde geändert.</translation>
    </message>
    <message numerus="yes">
        <source>Stopped! Restored %n files.</source>
        <translation>
            <numerusform>Angehalten! %n Datei wiederhergestellt.</numerusform>
            <numerusform>Angehalten! %n Dateien wiederhergestellt.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Undone! Restored %n files.</source>
        <translation>
            <numerusform>Rückgängig gemacht! %n Datei wiederhergestellt.</numerusform>
            <numerusform>Rückgängig gemacht! %n Dateien wiederhergestellt.</numerusform>
        </translation>
    </message>
    <message>
        <source>1 entry could not be restored.</source>
        <translation>1 Eintrag ließ sich nicht wiederherstellen.</translation>
    </message>
    <message>
        <source>%1 entries could not be restored.</source>
        <translation>%1 Einträge ließen sich nicht wiederherstellen.</translation>
    </message>
    <message>
        <source>The run is partly undone (%1 of %2); Undo goes on with the rest.</source>
        <translation>Der Lauf ist teilweise rückgängig gemacht (%1 von %2); „Rückgängig“ setzt mit dem Rest fort.</translation>
    </message>
    <message>
        <source>Tavrix - rename many files at once, safely</source>
        <translation>Tavrix – viele Dateien auf einmal umbenennen, sicher</translation>
    </message>
    <message>
        <source>Tavrix makes small, careful tools for your files</source>
        <translation>Tavrix macht kleine, sorgfältige Werkzeuge für Ihre Dateien</translation>
    </message>
    <message>
        <source>Renames many files at once by pattern.</source>
        <translation>Benennt viele Dateien auf einmal nach einem Muster um.</translation>
    </message>
    <message>
        <source>Shows the version and ends.</source>
        <translation>Zeigt die Version und endet.</translation>
    </message>
    <message>
        <source>cannot connect to a display: %1</source>
        <translation>keine Verbindung zu einem Bildschirm möglich: %1</translation>
    </message>
    <message>
        <source>Try &apos;tavrix --help&apos; for more information.</source>
        <translation>„tavrix --help“ gibt weitere Informationen.</translation>
    </message>
    <message>
        <source>cannot connect to a display (neither DISPLAY nor WAYLAND_DISPLAY is set)</source>
        <translation>keine Verbindung zu einem Bildschirm möglich (weder DISPLAY noch WAYLAND_DISPLAY ist gesetzt)</translation>
    </message>
    <message>
        <source>The folder to open; the current folder when none is given.</source>
        <translation>Der zu öffnende Ordner; ohne Angabe der aktuelle Ordner.</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Optionen</translation>
    </message>
    <message>
        <source>E&amp;xtended names: tokens in the new pattern</source>
        <translation>&amp;Erweiterte Namen: Platzhalter im neuen Muster</translation>
    </message>
    <message>
        <source>Old pattern is a &amp;regular expression</source>
        <translation>Altes Muster ist ein regulärer A&amp;usdruck</translation>
    </message>
    <message>
        <source>Regular expression matches letters in their &amp;case</source>
        <translation>Regulärer Ausdruck beachtet Groß- und &amp;Kleinschreibung</translation>
    </message>
    <message>
        <source>Counter {#} &amp;starts at</source>
        <translation>Zähler {#} &amp;beginnt bei</translation>
    </message>
    <message>
        <source>S&amp;tep</source>
        <translation>S&amp;chritt</translation>
    </message>
    <message>
        <source>&amp;Number in each folder by</source>
        <translation>&amp;Nummerieren in jedem Ordner nach</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Modification time</source>
        <translation>Änderungszeit</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Größe</translation>
    </message>
    <message>
        <source>Capture date</source>
        <translation>Aufnahmedatum</translation>
    </message>
    <message>
        <source>&amp;Descending</source>
        <translation>Ab&amp;steigend</translation>
    </message>
    <message>
        <source>Count again in each &amp;folder</source>
        <translation>In jedem &amp;Ordner neu zählen</translation>
    </message>
    <message>
        <source>Rena&amp;me</source>
        <translation>U&amp;mbenennen</translation>
    </message>
    <message>
        <source>Files and folders</source>
        <translation>Dateien und Ordner</translation>
    </message>
    <message>
        <source>Files only</source>
        <translation>Nur Dateien</translation>
    </message>
    <message>
        <source>Folders only</source>
        <translation>Nur Ordner</translation>
    </message>
    <message>
        <source>Subfolders at most &amp;levels deep</source>
        <translation>Unterordner höchstens Ebenen &amp;tief</translation>
    </message>
    <message>
        <source>no limit</source>
        <translation>unbegrenzt</translation>
    </message>
    <message>
        <source>Subfolders include &amp;hidden ones</source>
        <translation>Auch &amp;versteckte Unterordner</translation>
    </message>
    <message>
        <source>Leave al&amp;one (; between patterns)</source>
        <translation>Auslassen (; &amp;zwischen Mustern)</translation>
    </message>
    <message>
        <source>*.tmp; .git</source>
        <translation>*.tmp; .git</translation>
    </message>
    <message>
        <source>Entries</source>
        <translation>Einträge</translation>
    </message>
    <message>
        <source>Tokens of the new pattern, with an example each:
{$1}, {$2}, …  what each * (each group) matched: *-* → {$2}-{$1}
{$0}  the whole match;  {$name}  a named group of a regular expression
{$1:upper}, {$1:lower}, {$1:title}  in other case: *.JPG → {$1:title}.jpg
{#}, {#:3}  the entry&apos;s number, 3 digits: img* → photo_{#:3}
{mtime}, {mtime:%Y-%m}  the modification time (strftime)
{date}, {date:%Y-%m-%d}  a photo&apos;s or video&apos;s capture date: {date}_{#:3}.jpg
{size} {ext} {stem} {parent} {uuid}  bytes, extension, name before it, folder, random id: {stem}-{size}.{ext}
{exif:KEY}  any photo tag: {exif:Exif.Image.Model}_{#}.jpg
{tag:artist}, :album, :title, :track, :year, :genre  a song&apos;s tags: {tag:track:2} {tag:title}.mp3
{pdf:title}, {pdf:author}, {pdf:pages}  a PDF&apos;s: {pdf:author} - {pdf:title}.pdf
{hash:sha256}, {hash:md5}, {hash:xxh64}  the content&apos;s hash: {hash:md5:8}_{$0}
{{ and }}  a brace.
Without extended names, the patterns mean what the page File says.</source>
        <translation>Platzhalter des neuen Musters, mit je einem Beispiel:
{$1}, {$2}, …  was jeder * (jede Gruppe) traf: *-* → {$2}-{$1}
{$0}  der ganze Treffer;  {$name}  eine benannte Gruppe eines regulären Ausdrucks
{$1:upper}, {$1:lower}, {$1:title}  in anderer Schreibung: *.JPG → {$1:title}.jpg
{#}, {#:3}  die Nummer des Eintrags, 3 Ziffern: img* → foto_{#:3}
{mtime}, {mtime:%Y-%m}  die Änderungszeit (strftime)
{date}, {date:%Y-%m-%d}  das Aufnahmedatum eines Fotos oder Videos: {date}_{#:3}.jpg
{size} {ext} {stem} {parent} {uuid}  Bytes, Endung, Name davor, Ordner, zufällige ID: {stem}-{size}.{ext}
{exif:KEY}  jedes Foto-Tag: {exif:Exif.Image.Model}_{#}.jpg
{tag:artist}, :album, :title, :track, :year, :genre  die Tags eines Musikstücks: {tag:track:2} {tag:title}.mp3
{pdf:title}, {pdf:author}, {pdf:pages}  die eines PDF: {pdf:author} - {pdf:title}.pdf
{hash:sha256}, {hash:md5}, {hash:xxh64}  der Hash des Inhalts: {hash:md5:8}_{$0}
{{ und }}  eine Klammer.
Ohne erweiterte Namen bedeuten die Muster, was die Seite Datei sagt.</translation>
    </message>
    <message>
        <source>Tokens of the new pattern</source>
        <translation>Platzhalter des neuen Musters</translation>
    </message>
    <message>
        <source>New pattern: %1, at character %2.</source>
        <translation>Neues Muster: %1, bei Zeichen %2.</translation>
    </message>
    <message>
        <source>Old pattern: %1, at character %2.</source>
        <translation>Altes Muster: %1, bei Zeichen %2.</translation>
    </message>
    <message>
        <source>Orders</source>
        <translation>Reihenfolgen</translation>
    </message>
    <message>
        <source>%1.

Rename anyway?</source>
        <translation>%1.

Trotzdem umbenennen?</translation>
    </message>
    <message>
        <source>%1 is a token of the extended mode, which is off: it would stay as typed</source>
        <translation>%1 ist ein Platzhalter der erweiterten Namen, die aus sind: Er bliebe wie eingegeben</translation>
    </message>
    <message numerus="yes">
        <source>%n skipped because their new names are taken by entries that this run renames too: the extended mode (page Options) would plan them</source>
        <translation>
            <numerusform>%n übersprungen, weil ihr neuer Name einem Eintrag gehört, den dieser Lauf auch umbenennt: Die erweiterten Namen (Seite Optionen) würden das planen</numerusform>
            <numerusform>%n übersprungen, weil ihre neuen Namen Einträgen gehören, die dieser Lauf auch umbenennt: Die erweiterten Namen (Seite Optionen) würden das planen</numerusform>
        </translation>
    </message>
    <message>
        <source>&amp;All runs…</source>
        <translation>Alle &amp;Läufe…</translation>
    </message>
    <message>
        <source>Open in a &amp;window</source>
        <translation>In einem &amp;Fenster öffnen</translation>
    </message>
    <message>
        <source>skipped</source>
        <translation>übersprungen</translation>
    </message>
    <message>
        <source>folder not read</source>
        <translation>Ordner nicht gelesen</translation>
    </message>
    <message>
        <source>Folder</source>
        <translation>Ordner</translation>
    </message>
    <message>
        <source>Reason</source>
        <translation>Grund</translation>
    </message>
    <message>
        <source>Only &amp;skipped entries and folders not read</source>
        <translation>Nur ü&amp;bersprungene Einträge und nicht gelesene Ordner</translation>
    </message>
    <message>
        <source>Runs</source>
        <translation>Läufe</translation>
    </message>
    <message>
        <source>The runs of Tavrix that can be undone, newest first:</source>
        <translation>Die Läufe von Tavrix, die sich rückgängig machen lassen, die neuesten zuerst:</translation>
    </message>
    <message>
        <source>Started</source>
        <translation>Begonnen</translation>
    </message>
    <message>
        <source>Patterns</source>
        <translation>Muster</translation>
    </message>
    <message>
        <source>Renamed</source>
        <translation>Umbenannt</translation>
    </message>
    <message>
        <source>State</source>
        <translation>Stand</translation>
    </message>
    <message>
        <source>&amp;Refresh</source>
        <translation>&amp;Aktualisieren</translation>
    </message>
    <message>
        <source>&amp;Undo the chosen run</source>
        <translation>Gewählten Lauf &amp;rückgängig machen</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Schließen</translation>
    </message>
    <message>
        <source>running</source>
        <translation>läuft</translation>
    </message>
    <message>
        <source>not undone</source>
        <translation>nicht rückgängig gemacht</translation>
    </message>
    <message>
        <source>partly undone (%1 of %2)</source>
        <translation>teilweise rückgängig gemacht (%1 von %2)</translation>
    </message>
    <message>
        <source>undone</source>
        <translation>rückgängig gemacht</translation>
    </message>
    <message>
        <source>refused: %1</source>
        <translation>abgelehnt: %1</translation>
    </message>
    <message>
        <source>undo of the run of %1</source>
        <translation>Rückgängigmachen des Laufs von %1</translation>
    </message>
    <message>
        <source>, with subfolders</source>
        <translation>, mit Unterordnern</translation>
    </message>
    <message>
        <source>, extended names</source>
        <translation>, erweiterte Namen</translation>
    </message>
    <message>
        <source>The journals cannot be used: %1</source>
        <translation>Die Protokolle sind nicht nutzbar: %1</translation>
    </message>
    <message>
        <source>No journaled runs yet.</source>
        <translation>Noch keine protokollierten Läufe.</translation>
    </message>
    <message>
        <source>Pattern error</source>
        <translation>Fehler im Muster</translation>
    </message>
    <message numerus="yes">
        <source>Undo this run? %n files in %1 get their old names back.</source>
        <translation>
            <numerusform>Diesen Lauf rückgängig machen? %n Datei in %1 erhält ihren alten Namen zurück.</numerusform>
            <numerusform>Diesen Lauf rückgängig machen? %n Dateien in %1 erhalten ihre alten Namen zurück.</numerusform>
        </translation>
    </message>
    <message>
        <source>edited by hand</source>
        <translation>von Hand bearbeitet</translation>
    </message>
    <message numerus="yes">
        <source>%n edited by hand</source>
        <translation>
            <numerusform>%n von Hand bearbeitet</numerusform>
            <numerusform>%n von Hand bearbeitet</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>New names typed in the preview: %n. This change makes a new preview, without them. Throw them away?

No keeps them, and the folder, the patterns and the options as they were.</source>
        <translation>
            <numerusform>In der Vorschau eingegebene neue Namen: %n. Diese Änderung erstellt eine neue Vorschau ohne ihn. Verwerfen?

Nein behält ihn, und den Ordner, die Muster und die Optionen, wie sie waren.</numerusform>
            <numerusform>In der Vorschau eingegebene neue Namen: %n. Diese Änderung erstellt eine neue Vorschau ohne sie. Verwerfen?

Nein behält sie, und den Ordner, die Muster und die Optionen, wie sie waren.</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 would be renamed inside the folder %2, which is renamed too. Rename the folder in a run of its own; nothing was renamed.</source>
        <translation>%1 würde im Ordner %2 umbenannt, der ebenfalls umbenannt wird. Benennen Sie den Ordner in einem eigenen Lauf um; nichts wurde umbenannt.</translation>
    </message>
    <message>
        <source>Picked entries</source>
        <translation>Ausgewählte Einträge</translation>
    </message>
    <message>
        <source>Whole folder</source>
        <translation>Ganzer Ordner</translation>
    </message>
    <message>
        <source>The preview and Execute work on the whole folder again</source>
        <translation>Vorschau und „Ausführen“ gelten wieder dem ganzen Ordner</translation>
    </message>
    <message>
        <source>%1 does not apply: picked folders are renamed themselves, not walked.</source>
        <translation>„%1“ gilt hier nicht: Ausgewählte Ordner werden selbst umbenannt, nicht durchlaufen.</translation>
    </message>
    <message>
        <source>Picked entries: %1, none of them found</source>
        <translation>Ausgewählte Einträge: %1, keiner davon gefunden</translation>
    </message>
    <message>
        <source>Picked entries: %1 in %2 folders below %3</source>
        <translation>Ausgewählte Einträge: %1 in %2 Ordnern unter %3</translation>
    </message>
    <message>
        <source>Picked entries: %1 in %2</source>
        <translation>Ausgewählte Einträge: %1 in %2</translation>
    </message>
    <message>
        <source>Or the files and folders to rename, and no others: one file, or more than one path.</source>
        <translation>Oder die umzubenennenden Dateien und Ordner, und keine anderen: eine Datei oder mehr als ein Pfad.</translation>
    </message>
    <message>
        <source>it numbers the entries by %1</source>
        <translation>sie nummeriert die Einträge nach %1</translation>
    </message>
    <message>
        <source>its counter goes beyond %1</source>
        <translation>ihr Zähler geht über %1 hinaus</translation>
    </message>
    <message>
        <source>it walks %1 levels deep</source>
        <translation>sie geht %1 Ebenen tief</translation>
    </message>
    <message>
        <source>it leaves %1 alone</source>
        <translation>sie lässt %1 aus</translation>
    </message>
    <message>
        <source>The window cannot show this preset: %1 (tavrix-cli --preset can use it).</source>
        <translation>Das Fenster kann diese Vorlage nicht zeigen: %1 (tavrix-cli --preset kann sie verwenden).</translation>
    </message>
    <message>
        <source>A preset keeps both patterns, the further rules and the options of this page.</source>
        <translation>Eine Vorlage bewahrt beide Muster, die weiteren Regeln und die Optionen dieser Seite.</translation>
    </message>
    <message>
        <source>%1 cannot name a preset: a preset&apos;s name is a plain name, with no &quot;/&quot; and no control character, not &quot;.&quot; or &quot;..&quot;, and at most 200 bytes long.</source>
        <translation>%1 kann keine Vorlage benennen: Der Name einer Vorlage ist ein einfacher Name, ohne &quot;/&quot; und ohne Steuerzeichen, nicht &quot;.&quot; oder &quot;..&quot;, und höchstens 200 Bytes lang.</translation>
    </message>
    <message>
        <source>&amp;Preset</source>
        <translation>Vorla&amp;ge</translation>
    </message>
    <message>
        <source>Choose a preset</source>
        <translation>Eine Vorlage wählen</translation>
    </message>
    <message>
        <source>Preset</source>
        <translation>Vorlage</translation>
    </message>
    <message>
        <source>Presets</source>
        <translation>Vorlagen</translation>
    </message>
    <message>
        <source>Sa&amp;ve as…</source>
        <translation>S&amp;peichern unter…</translation>
    </message>
    <message>
        <source>Keep the patterns, the rules and the options under a name</source>
        <translation>Die Muster, die Regeln und die Optionen unter einem Namen bewahren</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Delete the chosen preset</source>
        <translation>Die gewählte Vorlage löschen</translation>
    </message>
    <message>
        <source>The preset %1 cannot be used: %2.</source>
        <translation>Die Vorlage %1 ist nicht verwendbar: %2.</translation>
    </message>
    <message>
        <source>Nothing was changed.</source>
        <translation>Nichts wurde geändert.</translation>
    </message>
    <message>
        <source>Save as a preset</source>
        <translation>Als Vorlage speichern</translation>
    </message>
    <message>
        <source>Name of the preset:</source>
        <translation>Name der Vorlage:</translation>
    </message>
    <message>
        <source>There is no old pattern to keep: a preset holds the patterns.</source>
        <translation>Es gibt kein altes Muster zu bewahren: Eine Vorlage enthält die Muster.</translation>
    </message>
    <message>
        <source>The patterns cannot be kept as a preset: %1 (%2), at character %3.</source>
        <translation>Die Muster sind als Vorlage nicht zu bewahren: %1 (%2), bei Zeichen %3.</translation>
    </message>
    <message>
        <source>There is a preset %1 already. Replace it?</source>
        <translation>Es gibt schon eine Vorlage %1. Ersetzen?</translation>
    </message>
    <message>
        <source>The preset %1 cannot be saved: %2.</source>
        <translation>Die Vorlage %1 ist nicht zu speichern: %2.</translation>
    </message>
    <message>
        <source>Delete the preset %1?</source>
        <translation>Die Vorlage %1 löschen?</translation>
    </message>
    <message>
        <source>The preset %1 cannot be deleted: %2.</source>
        <translation>Die Vorlage %1 ist nicht zu löschen: %2.</translation>
    </message>
    <message>
        <source>Further rules, each applied to the name the one &amp;before made (the first rule is the pattern pair of the page File):</source>
        <translation>&amp;Weitere Regeln, jede auf den Namen angewandt, den die vorige ergab (die erste Regel ist das Musterpaar der Seite Datei):</translation>
    </message>
    <message>
        <source>Old pattern</source>
        <translation>Altes Muster</translation>
    </message>
    <message>
        <source>New pattern</source>
        <translation>Neues Muster</translation>
    </message>
    <message>
        <source>Further rules</source>
        <translation>Weitere Regeln</translation>
    </message>
    <message>
        <source>Add rule</source>
        <translation>Regel hinzufügen</translation>
    </message>
    <message>
        <source>Add a rule after the chosen one (Insert)</source>
        <translation>Eine Regel nach der gewählten hinzufügen (Einfg)</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>Remove the chosen rule (Delete)</source>
        <translation>Die gewählte Regel entfernen (Entf)</translation>
    </message>
    <message>
        <source>Up</source>
        <translation>Nach oben</translation>
    </message>
    <message>
        <source>Apply the chosen rule earlier (Ctrl+Up)</source>
        <translation>Die gewählte Regel früher anwenden (Strg+Auf)</translation>
    </message>
    <message>
        <source>Down</source>
        <translation>Nach unten</translation>
    </message>
    <message>
        <source>Apply the chosen rule later (Ctrl+Down)</source>
        <translation>Die gewählte Regel später anwenden (Strg+Ab)</translation>
    </message>
    <message>
        <source>, then %1 → %2</source>
        <translation>, dann %1 → %2</translation>
    </message>
    <message>
        <source>Rule %1, new pattern: %2, at character %3.</source>
        <translation>Regel %1, neues Muster: %2, bei Zeichen %3.</translation>
    </message>
    <message>
        <source>Rule %1, old pattern: %2, at character %3.</source>
        <translation>Regel %1, altes Muster: %2, bei Zeichen %3.</translation>
    </message>
    <message>
        <source>The names typed in the preview are kept.</source>
        <translation>Die in der Vorschau eingegebenen Namen bleiben.</translation>
    </message>
    <message>
        <source>new folder made</source>
        <translation>neuer Ordner angelegt</translation>
    </message>
    <message>
        <source>new folder will be made</source>
        <translation>neuer Ordner wird angelegt</translation>
    </message>
    <message>
        <source>folder removed</source>
        <translation>Ordner entfernt</translation>
    </message>
    <message>
        <source>Number each new name on &amp;its own</source>
        <translation>&amp;Jeden neuen Namen für sich zählen</translation>
    </message>
    <message>
        <source>A ta&amp;ken name gets &quot; (2)&quot;, &quot; (3)&quot;, … instead of being skipped</source>
        <translation>E&amp;in vergebener Name erhält „ (2)“, „ (3)“, … statt übersprungen</translation>
    </message>
    <message>
        <source>Files named after an entry move alon&amp;g with it</source>
        <translation>Nach einem Eintrag benannte &amp;Dateien gehen mit ihm</translation>
    </message>
    <message>
        <source>Replace what the folder cannot hold in a name b&amp;y</source>
        <translation>Was der Ordner in einem Namen nicht fassen kann, ersetzen durc&amp;h</translation>
    </message>
    <message>
        <source>Replacement character</source>
        <translation>Ersatzzeichen</translation>
    </message>
</context>
</TS>
