<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr" sourcelanguage="en">
<context>
    <name>Tavrix</name>
    <message>
        <source>An unknown error occurred.</source>
        <translation>Une erreur inconnue s&apos;est produite.</translation>
    </message>
    <message>
        <source>Cannot open the folder &quot;%1&quot;: %2.</source>
        <translation>Impossible d’ouvrir le dossier « %1 » : %2.</translation>
    </message>
    <message>
        <source>there is no such folder</source>
        <translation>ce dossier n’existe pas</translation>
    </message>
    <message>
        <source>it is not a folder</source>
        <translation>ce n’est pas un dossier</translation>
    </message>
    <message>
        <source>you have no permission to read it</source>
        <translation>vous n’avez pas le droit de le lire</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Copier</translation>
    </message>
    <message>
        <source>Select &amp;All</source>
        <translation>&amp;Tout sélectionner</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Fichier</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Ouvrir</translation>
    </message>
    <message>
        <source>Pages</source>
        <translation>Pages</translation>
    </message>
    <message>
        <source>Drive</source>
        <translation>Lecteur</translation>
    </message>
    <message>
        <source>Mounted volumes</source>
        <translation>Volumes montés</translation>
    </message>
    <message>
        <source>Folders</source>
        <translation>Dossiers</translation>
    </message>
    <message>
        <source>The chosen folder and its subfolders; Enter opens a folder</source>
        <translation>Le dossier choisi et ses sous-dossiers ; Entrée ouvre un dossier</translation>
    </message>
    <message>
        <source>Files in the folder</source>
        <translation>Fichiers du dossier</translation>
    </message>
    <message>
        <source>Progress</source>
        <translation>Progression</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>Aperçu</translation>
    </message>
    <message>
        <source>What Execute would do to each entry</source>
        <translation>Ce qu&apos;« Exécuter » ferait de chaque élément</translation>
    </message>
    <message>
        <source>Preview summary</source>
        <translation>Résumé de l&apos;aperçu</translation>
    </message>
    <message>
        <source>Entry in hand</source>
        <translation>Élément en cours</translation>
    </message>
    <message>
        <source>Entries renamed</source>
        <translation>Éléments renommés</translation>
    </message>
    <message>
        <source>Email Support</source>
        <translation>Écrire au support</translation>
    </message>
    <message>
        <source>Homepage of Tavrix</source>
        <translation>Site web de Tavrix</translation>
    </message>
    <message>
        <source>Select Directory By Path</source>
        <translation>Choisir un dossier par son chemin</translation>
    </message>
    <message>
        <source>Insert {$1}</source>
        <translation>Insérer {$1}</translation>
    </message>
    <message>
        <source>Old Filename Pattern </source>
        <translation>Ancien modèle de nom </translation>
    </message>
    <message>
        <source> (e.g.  *.txt, IMG*-*.JPG)</source>
        <translation> (p. ex.  *.txt, IMG*-*.JPG)</translation>
    </message>
    <message>
        <source>New Filename Pattern</source>
        <translation>Nouveau modèle de nom</translation>
    </message>
    <message>
        <source>(e.g.   {$1}.ini,  IMG{$2}--{$1}.JPG   )</source>
        <translation>(p. ex.   {$1}.ini,  IMG{$2}--{$1}.JPG   )</translation>
    </message>
    <message>
        <source>Filename Mask</source>
        <translation>Masque de fichiers</translation>
    </message>
    <message>
        <source>You can also use {$1} to reference the text that the first &apos;*&apos; on behalf of. And use {$2} for the second and son.</source>
        <translation>Utilisez {$1} pour reprendre le texte que remplace le premier &apos;*&apos;, {$2} pour le deuxième, et ainsi de suite.</translation>
    </message>
    <message>
        <source>Include Sub Folders</source>
        <translation>Sous-dossiers aussi</translation>
    </message>
    <message>
        <source>&amp;Execute</source>
        <translation>&amp;Exécuter</translation>
    </message>
    <message>
        <source>Result</source>
        <translation>Résultat</translation>
    </message>
    <message>
        <source>File List </source>
        <translation>Liste des fichiers </translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Arrêt</translation>
    </message>
    <message>
        <source>&amp;Undo</source>
        <translation>Dé&amp;faire</translation>
    </message>
    <message>
        <source>Show the preview in a window</source>
        <translation>Afficher l’aperçu dans une fenêtre</translation>
    </message>
    <message>
        <source>renamed</source>
        <translation>renommé</translation>
    </message>
    <message>
        <source>will be renamed</source>
        <translation>sera renommé</translation>
    </message>
    <message>
        <source>unchanged</source>
        <translation>inchangé</translation>
    </message>
    <message>
        <source>skipped: %1</source>
        <translation>ignoré : %1</translation>
    </message>
    <message>
        <source>folder not read: %1</source>
        <translation>dossier non lu : %1</translation>
    </message>
    <message>
        <source>Entry</source>
        <translation>Élément</translation>
    </message>
    <message>
        <source>New name</source>
        <translation>Nouveau nom</translation>
    </message>
    <message>
        <source>Outcome</source>
        <translation>Résultat</translation>
    </message>
    <message numerus="yes">
        <source>%1 renamed</source>
        <translation>
            <numerusform>%1 renommé</numerusform>
            <numerusform>%1 renommés</numerusform>
        </translation>
    </message>
    <message>
        <source>%1,%2</source>
        <translation>%1 %2</translation>
    </message>
    <message>
        <source>%1 to rename</source>
        <translation>%1 à renommer</translation>
    </message>
    <message numerus="yes">
        <source>%1 skipped</source>
        <translation>
            <numerusform>%1 ignoré</numerusform>
            <numerusform>%1 ignorés</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 unchanged</source>
        <translation>
            <numerusform>%1 inchangé</numerusform>
            <numerusform>%1 inchangés</numerusform>
        </translation>
    </message>
    <message>
        <source>1 folder not read</source>
        <translation>1 dossier non lu</translation>
    </message>
    <message>
        <source>%1 folders not read</source>
        <translation>%1 dossiers non lus</translation>
    </message>
    <message>
        <source>Last run: %1</source>
        <translation>Dernière exécution : %1</translation>
    </message>
    <message numerus="yes">
        <source>Previewing… %1 checked</source>
        <translation>
            <numerusform>Aperçu en cours… %1 vérifié</numerusform>
            <numerusform>Aperçu en cours… %1 vérifiés</numerusform>
        </translation>
    </message>
    <message>
        <source>Directry Path</source>
        <translation>Chemin du dossier</translation>
    </message>
    <message>
        <source>Directory:</source>
        <translation>Dossier :</translation>
    </message>
    <message>
        <source>1 entry was skipped</source>
        <translation>1 élément a été ignoré</translation>
    </message>
    <message>
        <source>%1 entries were skipped</source>
        <translation>%1 éléments ont été ignorés</translation>
    </message>
    <message>
        <source>1 folder could not be read</source>
        <translation>1 dossier n&apos;a pas pu être lu</translation>
    </message>
    <message>
        <source>%1 folders could not be read</source>
        <translation>%1 dossiers n&apos;ont pas pu être lus</translation>
    </message>
    <message numerus="yes">
        <source>Stopped! Found and Renamed %n files.</source>
        <translation>
            <numerusform>Arrêté ! %n fichier trouvé et renommé.</numerusform>
            <numerusform>Arrêté ! %n fichiers trouvés et renommés.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Finished! Found and Renamed %n files.</source>
        <translation>
            <numerusform>Terminé ! %n fichier trouvé et renommé.</numerusform>
            <numerusform>Terminé ! %n fichiers trouvés et renommés.</numerusform>
        </translation>
    </message>
    <message>
        <source>This run cannot be undone: it has no journal.</source>
        <translation>Cette exécution ne peut pas être annulée : elle n&apos;a pas de journal.</translation>
    </message>
    <message>
        <source>The journal stopped growing: %1 of these renames are not in it and cannot be undone.</source>
        <translation>Le journal a cessé de grandir : %1 de ces renommages n'y figurent pas et ne peuvent pas être annulés.</translation>
    </message>
    <message>
        <source>The journal of this run is incomplete: %1 of its renames are not in it and stay as they are.</source>
        <translation>Le journal de cette exécution est incomplet : %1 de ses renommages n'y figurent pas et restent tels quels.</translation>
    </message>
    <message>
        <source>The journal of this run is incomplete: the renames made after it stopped growing stay as they are.</source>
        <translation>Le journal de cette exécution est incomplet : les renommages faits après qu'il a cessé de grandir restent tels quels.</translation>
    </message>
    <message>
        <source>Previewing…</source>
        <translation>Aperçu en cours…</translation>
    </message>
    <message>
        <source>%1 stays as typed: the old pattern has no &apos;*&apos;</source>
        <translation>%1 reste tel quel : l&apos;ancien modèle n&apos;a aucun &apos;*&apos;</translation>
    </message>
    <message>
        <source>%1 stays as typed: the old pattern has only %2 &apos;*&apos;</source>
        <translation>%1 reste tel quel : l&apos;ancien modèle n&apos;a que %2 &apos;*&apos;</translation>
    </message>
    <message>
        <source>Cannot undo: %1.</source>
        <translation>Annulation impossible : %1.</translation>
    </message>
    <message numerus="yes">
        <source>Undo the last run? %n files in %1 get their old names back.</source>
        <translation>
            <numerusform>Défaire la dernière exécution ? %n fichier de %1 retrouve son ancien nom.</numerusform>
            <numerusform>Défaire la dernière exécution ? %n fichiers de %1 retrouvent leur ancien nom.</numerusform>
        </translation>
    </message>
    <message>
        <source>Cannot undo: %1; nothing was changed.</source>
        <translation>Annulation impossible : %1 ; rien n&apos;a été modifié.</translation>
    </message>
    <message numerus="yes">
        <source>Stopped! Restored %n files.</source>
        <translation>
            <numerusform>Arrêté ! %n fichier rétabli.</numerusform>
            <numerusform>Arrêté ! %n fichiers rétablis.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Undone! Restored %n files.</source>
        <translation>
            <numerusform>Annulé ! %n fichier rétabli.</numerusform>
            <numerusform>Annulé ! %n fichiers rétablis.</numerusform>
        </translation>
    </message>
    <message>
        <source>1 entry could not be restored.</source>
        <translation>1 élément n&apos;a pas pu être rétabli.</translation>
    </message>
    <message>
        <source>%1 entries could not be restored.</source>
        <translation>%1 éléments n&apos;ont pas pu être rétablis.</translation>
    </message>
    <message>
        <source>The run is partly undone (%1 of %2); Undo goes on with the rest.</source>
        <translation>L&apos;exécution est annulée en partie (%1 sur %2) ; « Annuler » reprend avec le reste.</translation>
    </message>
    <message>
        <source>Tavrix - rename many files at once, safely</source>
        <translation>Tavrix – renommer beaucoup de fichiers d&apos;un coup, en toute sûreté</translation>
    </message>
    <message>
        <source>Tavrix makes small, careful tools for your files</source>
        <translation>Tavrix fait de petits outils soigneux pour vos fichiers</translation>
    </message>
    <message>
        <source>Renames many files at once by pattern.</source>
        <translation>Renomme beaucoup de fichiers d&apos;un coup selon un modèle.</translation>
    </message>
    <message>
        <source>Shows the version and ends.</source>
        <translation>Affiche la version et se termine.</translation>
    </message>
    <message>
        <source>cannot connect to a display: %1</source>
        <translation>impossible de se connecter à un écran : %1</translation>
    </message>
    <message>
        <source>Try &apos;tavrix --help&apos; for more information.</source>
        <translation>Essayez « tavrix --help » pour plus d&apos;informations.</translation>
    </message>
    <message>
        <source>cannot connect to a display (neither DISPLAY nor WAYLAND_DISPLAY is set)</source>
        <translation>impossible de se connecter à un écran (ni DISPLAY ni WAYLAND_DISPLAY n&apos;est défini)</translation>
    </message>
    <message>
        <source>The folder to open; the current folder when none is given.</source>
        <translation>Le dossier à ouvrir ; le dossier courant si aucun n&apos;est donné.</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Options</translation>
    </message>
    <message>
        <source>E&amp;xtended names: tokens in the new pattern</source>
        <translation>Noms étend&amp;us : jetons dans le nouveau modèle</translation>
    </message>
    <message>
        <source>Old pattern is a &amp;regular expression</source>
        <translation>L&apos;ancien modèle est une expression &amp;régulière</translation>
    </message>
    <message>
        <source>Regular expression matches letters in their &amp;case</source>
        <translation>L&apos;expression régulière tient compte de la &amp;casse</translation>
    </message>
    <message>
        <source>Counter {#} &amp;starts at</source>
        <translation>Le compteur {#} co&amp;mmence à</translation>
    </message>
    <message>
        <source>S&amp;tep</source>
        <translation>&amp;Pas</translation>
    </message>
    <message>
        <source>&amp;Number in each folder by</source>
        <translation>&amp;Numéroter dans chaque dossier par</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nom</translation>
    </message>
    <message>
        <source>Modification time</source>
        <translation>Date de modification</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Taille</translation>
    </message>
    <message>
        <source>Capture date</source>
        <translation>Date de prise de vue</translation>
    </message>
    <message>
        <source>&amp;Descending</source>
        <translation>&amp;Décroissant</translation>
    </message>
    <message>
        <source>Count again in each &amp;folder</source>
        <translation>Recompter dans chaque d&amp;ossier</translation>
    </message>
    <message>
        <source>Rena&amp;me</source>
        <translation>Ce &amp;qui est renommé</translation>
    </message>
    <message>
        <source>Files and folders</source>
        <translation>Fichiers et dossiers</translation>
    </message>
    <message>
        <source>Files only</source>
        <translation>Fichiers seulement</translation>
    </message>
    <message>
        <source>Folders only</source>
        <translation>Dossiers seulement</translation>
    </message>
    <message>
        <source>Subfolders at most &amp;levels deep</source>
        <translation>Sous-dossiers sur au p&amp;lus niveaux</translation>
    </message>
    <message>
        <source>no limit</source>
        <translation>sans limite</translation>
    </message>
    <message>
        <source>Subfolders include &amp;hidden ones</source>
        <translation>&amp;Sous-dossiers cachés compris</translation>
    </message>
    <message>
        <source>Leave al&amp;one (; between patterns)</source>
        <translation>E&amp;xclure (; entre les motifs)</translation>
    </message>
    <message>
        <source>*.tmp; .git</source>
        <translation>*.tmp; .git</translation>
    </message>
    <message>
        <source>Entries</source>
        <translation>Entrées</translation>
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
        <translation>Jetons du nouveau modèle, avec un exemple chacun :
{$1}, {$2}, …  ce que chaque * (chaque groupe) a trouvé : *-* → {$2}-{$1}
{$0}  la correspondance entière ;  {$name}  un groupe nommé d&apos;une expression régulière
{$1:upper}, {$1:lower}, {$1:title}  dans une autre casse : *.JPG → {$1:title}.jpg
{#}, {#:3}  le numéro de l&apos;élément, 3 chiffres : img* → photo_{#:3}
{mtime}, {mtime:%Y-%m}  la date de modification (strftime)
{date}, {date:%Y-%m-%d}  la date de prise de vue d&apos;une photo ou d&apos;une vidéo : {date}_{#:3}.jpg
{size} {ext} {stem} {parent} {uuid}  octets, extension, nom avant elle, dossier, identifiant aléatoire : {stem}-{size}.{ext}
{exif:KEY}  toute étiquette de photo : {exif:Exif.Image.Model}_{#}.jpg
{tag:artist}, :album, :title, :track, :year, :genre  les étiquettes d&apos;un morceau : {tag:track:2} {tag:title}.mp3
{pdf:title}, {pdf:author}, {pdf:pages}  celles d&apos;un PDF : {pdf:author} - {pdf:title}.pdf
{hash:sha256}, {hash:md5}, {hash:xxh64}  l&apos;empreinte du contenu : {hash:md5:8}_{$0}
{{ et }}  une accolade.
Sans noms étendus, les modèles signifient ce que dit la page Fichier.</translation>
    </message>
    <message>
        <source>Tokens of the new pattern</source>
        <translation>Jetons du nouveau modèle</translation>
    </message>
    <message>
        <source>New pattern: %1, at character %2.</source>
        <translation>Nouveau modèle : %1, au caractère %2.</translation>
    </message>
    <message>
        <source>Old pattern: %1, at character %2.</source>
        <translation>Ancien modèle : %1, au caractère %2.</translation>
    </message>
    <message>
        <source>Orders</source>
        <translation>Ordres</translation>
    </message>
    <message>
        <source>%1.

Rename anyway?</source>
        <translation>%1.

Renommer quand même ?</translation>
    </message>
    <message>
        <source>%1 is a token of the extended mode, which is off: it would stay as typed</source>
        <translation>%1 est un jeton des noms étendus, qui sont désactivés : il resterait tel quel</translation>
    </message>
    <message numerus="yes">
        <source>%n skipped because their new names are taken by entries that this run renames too: the extended mode (page Options) would plan them</source>
        <translation>
            <numerusform>%n ignoré : son nouveau nom appartient à une entrée que ce renommage renomme aussi ; les noms étendus (page Options) le planifieraient</numerusform>
            <numerusform>%n ignorés : leurs nouveaux noms appartiennent à des entrées que ce renommage renomme aussi ; les noms étendus (page Options) les planifieraient</numerusform>
        </translation>
    </message>
    <message>
        <source>&amp;All runs…</source>
        <translation>&amp;Historique…</translation>
    </message>
    <message>
        <source>Open in a &amp;window</source>
        <translation>Ouvrir dans une fenê&amp;tre</translation>
    </message>
    <message>
        <source>skipped</source>
        <translation>ignoré</translation>
    </message>
    <message>
        <source>folder not read</source>
        <translation>dossier non lu</translation>
    </message>
    <message>
        <source>Folder</source>
        <translation>Dossier</translation>
    </message>
    <message>
        <source>Reason</source>
        <translation>Raison</translation>
    </message>
    <message>
        <source>Only &amp;skipped entries and folders not read</source>
        <translation>Seulement les entrées &amp;ignorées et les dossiers non lus</translation>
    </message>
    <message>
        <source>Runs</source>
        <translation>Exécutions</translation>
    </message>
    <message>
        <source>The runs of Tavrix that can be undone, newest first:</source>
        <translation>Les exécutions de Tavrix qui peuvent être défaites, les plus récentes d’abord :</translation>
    </message>
    <message>
        <source>Started</source>
        <translation>Début</translation>
    </message>
    <message>
        <source>Patterns</source>
        <translation>Modèles</translation>
    </message>
    <message>
        <source>Renamed</source>
        <translation>Renommés</translation>
    </message>
    <message>
        <source>State</source>
        <translation>État</translation>
    </message>
    <message>
        <source>&amp;Refresh</source>
        <translation>&amp;Actualiser</translation>
    </message>
    <message>
        <source>&amp;Undo the chosen run</source>
        <translation>&amp;Défaire l’exécution choisie</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Fermer</translation>
    </message>
    <message>
        <source>running</source>
        <translation>en cours</translation>
    </message>
    <message>
        <source>not undone</source>
        <translation>non défaite</translation>
    </message>
    <message>
        <source>partly undone (%1 of %2)</source>
        <translation>défaite en partie (%1 sur %2)</translation>
    </message>
    <message>
        <source>undone</source>
        <translation>défaite</translation>
    </message>
    <message>
        <source>refused: %1</source>
        <translation>refusé : %1</translation>
    </message>
    <message>
        <source>undo of the run of %1</source>
        <translation>annulation de l’exécution du %1</translation>
    </message>
    <message>
        <source>, with subfolders</source>
        <translation>, avec les sous-dossiers</translation>
    </message>
    <message>
        <source>, extended names</source>
        <translation>, noms étendus</translation>
    </message>
    <message>
        <source>The journals cannot be used: %1</source>
        <translation>Les journaux ne sont pas utilisables : %1</translation>
    </message>
    <message>
        <source>No journaled runs yet.</source>
        <translation>Aucune exécution journalisée pour l’instant.</translation>
    </message>
    <message>
        <source>Pattern error</source>
        <translation>Erreur de modèle</translation>
    </message>
    <message numerus="yes">
        <source>Undo this run? %n files in %1 get their old names back.</source>
        <translation>
            <numerusform>Défaire cette exécution ? %n fichier de %1 retrouve son ancien nom.</numerusform>
            <numerusform>Défaire cette exécution ? %n fichiers de %1 retrouvent leur ancien nom.</numerusform>
        </translation>
    </message>
    <message>
        <source>edited by hand</source>
        <translation>modifié à la main</translation>
    </message>
    <message numerus="yes">
        <source>%n edited by hand</source>
        <translation>
            <numerusform>%n modifié à la main</numerusform>
            <numerusform>%n modifiés à la main</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>New names typed in the preview: %n. This change makes a new preview, without them. Throw them away?

No keeps them, and the folder, the patterns and the options as they were.</source>
        <translation>
            <numerusform>Nouveaux noms saisis dans l'aperçu : %n. Cette modification crée un nouvel aperçu, sans lui. L'abandonner ?

Non le garde, ainsi que le dossier, les motifs et les options tels qu'ils étaient.</numerusform>
            <numerusform>Nouveaux noms saisis dans l'aperçu : %n. Cette modification crée un nouvel aperçu, sans eux. Les abandonner ?

Non les garde, ainsi que le dossier, les motifs et les options tels qu'ils étaient.</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 would be renamed inside the folder %2, which is renamed too. Rename the folder in a run of its own; nothing was renamed.</source>
        <translation>%1 serait renommé dans le dossier %2, qui est renommé aussi. Renommez le dossier dans une exécution à part ; rien n'a été renommé.</translation>
    </message>
    <message>
        <source>Picked entries</source>
        <translation>Entrées choisies</translation>
    </message>
    <message>
        <source>Whole folder</source>
        <translation>Tout le dossier</translation>
    </message>
    <message>
        <source>The preview and Execute work on the whole folder again</source>
        <translation>L’aperçu et « Exécuter » portent de nouveau sur tout le dossier</translation>
    </message>
    <message>
        <source>%1 does not apply: picked folders are renamed themselves, not walked.</source>
        <translation>« %1 » ne s’applique pas : les dossiers choisis sont renommés eux-mêmes, non parcourus.</translation>
    </message>
    <message>
        <source>Picked entries: %1, none of them found</source>
        <translation>Entrées choisies : %1, aucune trouvée</translation>
    </message>
    <message>
        <source>Picked entries: %1 in %2 folders below %3</source>
        <translation>Entrées choisies : %1 dans %2 dossiers sous %3</translation>
    </message>
    <message>
        <source>Picked entries: %1 in %2</source>
        <translation>Entrées choisies : %1 dans %2</translation>
    </message>
    <message>
        <source>Or the files and folders to rename, and no others: one file, or more than one path.</source>
        <translation>Ou les fichiers et dossiers à renommer, et aucun autre : un fichier, ou plus d’un chemin.</translation>
    </message>
    <message>
        <source>it numbers the entries by %1</source>
        <translation>il numérote les entrées par %1</translation>
    </message>
    <message>
        <source>its counter goes beyond %1</source>
        <translation>son compteur dépasse %1</translation>
    </message>
    <message>
        <source>it walks %1 levels deep</source>
        <translation>il descend de %1 niveaux</translation>
    </message>
    <message>
        <source>it leaves %1 alone</source>
        <translation>il exclut %1</translation>
    </message>
    <message>
        <source>The window cannot show this preset: %1 (tavrix-cli --preset can use it).</source>
        <translation>La fenêtre ne peut pas afficher ce préréglage : %1 (tavrix-cli --preset peut l’utiliser).</translation>
    </message>
    <message>
        <source>A preset keeps both patterns, the further rules and the options of this page.</source>
        <translation>Un préréglage garde les deux modèles, les autres règles et les options de cette page.</translation>
    </message>
    <message>
        <source>%1 cannot name a preset: a preset&apos;s name is a plain name, with no &quot;/&quot; and no control character, not &quot;.&quot; or &quot;..&quot;, and at most 200 bytes long.</source>
        <translation>%1 ne peut pas nommer un préréglage : le nom d’un préréglage est un nom simple, sans « / » ni caractère de contrôle, ni « . » ni « .. », et de 200 octets au plus.</translation>
    </message>
    <message>
        <source>&amp;Preset</source>
        <translation>Préré&amp;glage</translation>
    </message>
    <message>
        <source>Choose a preset</source>
        <translation>Choisir un préréglage</translation>
    </message>
    <message>
        <source>Preset</source>
        <translation>Préréglage</translation>
    </message>
    <message>
        <source>Presets</source>
        <translation>Préréglages</translation>
    </message>
    <message>
        <source>Sa&amp;ve as…</source>
        <translation>Sau&amp;vegarder sous…</translation>
    </message>
    <message>
        <source>Keep the patterns, the rules and the options under a name</source>
        <translation>Garder les modèles, les règles et les options sous un nom</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Supprimer</translation>
    </message>
    <message>
        <source>Delete the chosen preset</source>
        <translation>Supprimer le préréglage choisi</translation>
    </message>
    <message>
        <source>The preset %1 cannot be used: %2.</source>
        <translation>Le préréglage %1 est inutilisable : %2.</translation>
    </message>
    <message>
        <source>Nothing was changed.</source>
        <translation>Rien n’a été modifié.</translation>
    </message>
    <message>
        <source>Save as a preset</source>
        <translation>Sauvegarder comme préréglage</translation>
    </message>
    <message>
        <source>Name of the preset:</source>
        <translation>Nom du préréglage :</translation>
    </message>
    <message>
        <source>There is no old pattern to keep: a preset holds the patterns.</source>
        <translation>Il n’y a pas d’ancien modèle à garder : un préréglage contient les modèles.</translation>
    </message>
    <message>
        <source>The patterns cannot be kept as a preset: %1 (%2), at character %3.</source>
        <translation>Les modèles ne peuvent pas être gardés comme préréglage : %1 (%2), au caractère %3.</translation>
    </message>
    <message>
        <source>There is a preset %1 already. Replace it?</source>
        <translation>Un préréglage %1 existe déjà. Le remplacer ?</translation>
    </message>
    <message>
        <source>The preset %1 cannot be saved: %2.</source>
        <translation>Le préréglage %1 ne peut pas être sauvegardé : %2.</translation>
    </message>
    <message>
        <source>Delete the preset %1?</source>
        <translation>Supprimer le préréglage %1 ?</translation>
    </message>
    <message>
        <source>The preset %1 cannot be deleted: %2.</source>
        <translation>Le préréglage %1 ne peut pas être supprimé : %2.</translation>
    </message>
    <message>
        <source>Further rules, each applied to the name the one &amp;before made (the first rule is the pattern pair of the page File):</source>
        <translation>Autres règles, chacune appliquée au nom o&amp;btenu par la précédente (la première règle est la paire de modèles de la page Fichier) :</translation>
    </message>
    <message>
        <source>Old pattern</source>
        <translation>Ancien modèle</translation>
    </message>
    <message>
        <source>New pattern</source>
        <translation>Nouveau modèle</translation>
    </message>
    <message>
        <source>Further rules</source>
        <translation>Autres règles</translation>
    </message>
    <message>
        <source>Add rule</source>
        <translation>Ajouter</translation>
    </message>
    <message>
        <source>Add a rule after the chosen one (Insert)</source>
        <translation>Ajouter une règle après celle choisie (Inser)</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Retirer</translation>
    </message>
    <message>
        <source>Remove the chosen rule (Delete)</source>
        <translation>Retirer la règle choisie (Suppr)</translation>
    </message>
    <message>
        <source>Up</source>
        <translation>Monter</translation>
    </message>
    <message>
        <source>Apply the chosen rule earlier (Ctrl+Up)</source>
        <translation>Appliquer la règle choisie plus tôt (Ctrl+Haut)</translation>
    </message>
    <message>
        <source>Down</source>
        <translation>Descendre</translation>
    </message>
    <message>
        <source>Apply the chosen rule later (Ctrl+Down)</source>
        <translation>Appliquer la règle choisie plus tard (Ctrl+Bas)</translation>
    </message>
    <message>
        <source>, then %1 → %2</source>
        <translation>, puis %1 → %2</translation>
    </message>
    <message>
        <source>Rule %1, new pattern: %2, at character %3.</source>
        <translation>Règle %1, nouveau modèle : %2, au caractère %3.</translation>
    </message>
    <message>
        <source>Rule %1, old pattern: %2, at character %3.</source>
        <translation>Règle %1, ancien modèle : %2, au caractère %3.</translation>
    </message>
    <message>
        <source>The names typed in the preview are kept.</source>
        <translation>Les noms saisis dans l’aperçu sont gardés.</translation>
    </message>
    <message>
        <source>new folder made</source>
        <translation>nouveau dossier créé</translation>
    </message>
    <message>
        <source>new folder will be made</source>
        <translation>nouveau dossier sera créé</translation>
    </message>
    <message>
        <source>folder removed</source>
        <translation>dossier supprimé</translation>
    </message>
    <message>
        <source>Number each new name on &amp;its own</source>
        <translation>Num&amp;éroter chaque nouveau nom à part</translation>
    </message>
    <message>
        <source>A ta&amp;ken name gets &quot; (2)&quot;, &quot; (3)&quot;, … instead of being skipped</source>
        <translation>Un nom dé&amp;jà pris reçoit « (2) », « (3) », … au lieu d&apos;être sauté</translation>
    </message>
    <message>
        <source>Files named after an entry move alon&amp;g with it</source>
        <translation>Les fichiers nommés d&apos;après une entrée la suivent, s&apos;il &amp;y en a</translation>
    </message>
    <message>
        <source>Replace what the folder cannot hold in a name b&amp;y</source>
        <translation>Remplacer par ce caract&amp;ère ce que le dossier refuse dans un nom</translation>
    </message>
    <message>
        <source>Replacement character</source>
        <translation>Caractère de remplacement</translation>
    </message>
</context>
</TS>
