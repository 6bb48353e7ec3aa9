<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr">
<context>
    <name>AdView</name>
    <message>
        <location filename="../../Application/AdView.cpp" line="158"/>
        <source>Banner</source>
        <translation>Bannière</translation>
    </message>
</context>
<context>
    <name>BrowserView</name>
    <message>
        <location filename="../../Application/Browser/BrowserView.cpp" line="73"/>
        <source>Lookups</source>
        <translation>Recherches</translation>
    </message>
    <message>
        <location filename="../../Application/Browser/BrowserView.cpp" line="74"/>
        <source>Similar artists</source>
        <translation>Artistes similaires</translation>
    </message>
    <message>
        <location filename="../../Application/Browser/BrowserView.cpp" line="75"/>
        <source>Links</source>
        <translation>Liens</translation>
    </message>
</context>
<context>
    <name>CorrelationNode</name>
    <message>
        <location filename="../../Application/CorrelationNode.cpp" line="25"/>
        <location filename="../../Application/iTunesNode.cpp" line="124"/>
        <source>Similar to %1</source>
        <translation>Similaires à %1</translation>
    </message>
    <message numerus="yes">
        <location filename="../../Application/CorrelationNode.cpp" line="50"/>
        <source>%1 — %n you know hidden</source>
        <translation>
            <numerusform>%1 — %n connu masqué</numerusform>
            <numerusform>%1 — %n connus masqués</numerusform>
        </translation>
    </message>
    <message>
        <location filename="../../Application/CorrelationNode.cpp" line="88"/>
        <source>Played once</source>
        <translation>Écouté une fois</translation>
    </message>
    <message>
        <location filename="../../Application/CorrelationNode.cpp" line="89"/>
        <source>Played %1 times</source>
        <translation>Écouté %1 fois</translation>
    </message>
    <message>
        <location filename="../../Application/CorrelationNode.cpp" line="144"/>
        <source>Sources: %1</source>
        <translation>Sources&#xa0;: %1</translation>
    </message>
    <message>
        <location filename="../../Application/CorrelationNode.cpp" line="176"/>
        <source>%1, %2 of 4 stars</source>
        <translation>%1, %2 étoiles sur 4</translation>
    </message>
    <message>
        <location filename="../../Application/CorrelationNode.cpp" line="178"/>
        <source>%1, in your library</source>
        <translation>%1, dans votre bibliothèque</translation>
    </message>
    <message>
        <location filename="../../Application/CorrelationNode.cpp" line="189"/>
        <source>1 track in your library</source>
        <translation>1 morceau dans votre bibliothèque</translation>
    </message>
    <message numerus="yes">
        <location filename="../../Application/CorrelationNode.cpp" line="190"/>
        <source>%n tracks in your library</source>
        <translation>
            <numerusform>%n morceau dans votre bibliothèque</numerusform>
            <numerusform>%n morceaux dans votre bibliothèque</numerusform>
        </translation>
    </message>
    <message>
        <location filename="../../Application/CorrelationNode.cpp" line="201"/>
        <source>Corvale&apos;s catalog</source>
        <translation>Catalogue de Corvale</translation>
    </message>
    <message>
        <location filename="../../Application/CorrelationNode.cpp" line="210"/>
        <source>%1 %2 %</source>
        <translation>%1 %2&#x202f;%</translation>
    </message>
    <message>
        <location filename="../../Application/CorrelationNode.cpp" line="212"/>
        <source>, </source>
        <translation>, </translation>
    </message>
</context>
<context>
    <name>LibraryProgressStrip</name>
    <message>
        <location filename="../../Application/LibraryProgressStrip.cpp" line="17"/>
        <source>Stop</source>
        <translation>Arrêter</translation>
    </message>
    <message>
        <location filename="../../Application/LibraryProgressStrip.cpp" line="28"/>
        <source>Reading your music</source>
        <translation>Lecture de votre musique</translation>
    </message>
    <message>
        <location filename="../../Application/LibraryProgressStrip.cpp" line="29"/>
        <source>Stop reading your music</source>
        <translation>Arrêter la lecture de votre musique</translation>
    </message>
    <message>
        <location filename="../../Application/LibraryProgressStrip.cpp" line="66"/>
        <source>Reading your music: %1 of %2 files</source>
        <translation>Lecture de votre musique : %1 fichiers sur %2</translation>
    </message>
</context>
<context>
    <name>MainController</name>
    <message>
        <location filename="../../Application/MainController.cpp" line="44"/>
        <source>An artist&apos;s name can be at most %1 characters long.</source>
        <translation>Le nom d’un artiste ne peut pas dépasser %1 caractères.</translation>
    </message>
    <message>
        <location filename="../../Application/MainController.cpp" line="46"/>
        <source>An artist&apos;s name cannot hold line breaks, tabs or other control characters.</source>
        <translation>Le nom d’un artiste ne peut contenir ni saut de ligne, ni tabulation, ni autre caractère de contrôle.</translation>
    </message>
    <message>
        <location filename="../../Application/MainController.cpp" line="54"/>
        <source>Type an artist&apos;s name.</source>
        <translation>Saisissez le nom d’un artiste.</translation>
    </message>
</context>
<context>
    <name>MainNode</name>
    <message>
        <location filename="../../Application/MainNode.cpp" line="25"/>
        <source>Current iTunes Artist</source>
        <translation>Artiste en cours de lecture</translation>
    </message>
    <message>
        <location filename="../../Application/MainNode.cpp" line="29"/>
        <source>Brondel&apos;s Picks</source>
        <translation>La sélection de Brondel</translation>
    </message>
    <message>
        <location filename="../../Application/MainNode.cpp" line="30"/>
        <source>hand chosen for your enjoyment</source>
        <translation>choisie avec soin pour votre plaisir</translation>
    </message>
    <message>
        <location filename="../../Application/MainNode.cpp" line="35"/>
        <source>Your Recommendations</source>
        <translation>Vos recommandations</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <location filename="../../Application/MainWindow.cpp" line="74"/>
        <source>Artist name — press Return to find similar artists</source>
        <translation>Nom d’artiste – Entrée pour trouver des artistes similaires</translation>
    </message>
    <message>
        <location filename="../../Application/MainWindow.cpp" line="75"/>
        <source>Artist</source>
        <translation>Artiste</translation>
    </message>
    <message>
        <location filename="../../Application/MainWindow.cpp" line="123"/>
        <source>&amp;File</source>
        <translation>&amp;Fichier</translation>
    </message>
    <message>
        <location filename="../../Application/MainWindow.cpp" line="124"/>
        <source>&amp;New Lookup…</source>
        <translation>&amp;Nouvelle recherche…</translation>
    </message>
    <message>
        <location filename="../../Application/MainWindow.cpp" line="130"/>
        <source>&amp;Music Folders…</source>
        <translation>Dossiers de &amp;musique…</translation>
    </message>
    <message>
        <location filename="../../Application/MainWindow.cpp" line="133"/>
        <source>&amp;Quit</source>
        <translation>&amp;Quitter</translation>
    </message>
    <message>
        <location filename="../../Application/MainWindow.cpp" line="138"/>
        <source>&amp;View</source>
        <translation>Affic&amp;hage</translation>
    </message>
    <message>
        <location filename="../../Application/MainWindow.cpp" line="139"/>
        <source>Hide Artists I Know</source>
        <translation>Masquer les artistes que je connais</translation>
    </message>
    <message>
        <location filename="../../Application/MainWindow.cpp" line="145"/>
        <source>&amp;Go</source>
        <translation>&amp;Aller à</translation>
    </message>
    <message>
        <location filename="../../Application/MainWindow.cpp" line="146"/>
        <source>Current iTunes Artist</source>
        <translation>Artiste en cours de lecture</translation>
    </message>
    <message>
        <location filename="../../Application/MainWindow.cpp" line="147"/>
        <source>Brondel&apos;s Picks</source>
        <translation>La sélection de Brondel</translation>
    </message>
    <message>
        <location filename="../../Application/MainWindow.cpp" line="148"/>
        <source>Your Recommendations</source>
        <translation>Vos recommandations</translation>
    </message>
    <message>
        <location filename="../../Application/MainWindow.cpp" line="151"/>
        <source>&amp;Window</source>
        <translation>Fe&amp;nêtre</translation>
    </message>
    <message>
        <location filename="../../Application/MainWindow.cpp" line="152"/>
        <source>&amp;Main Window</source>
        <translation>Fenêtre &amp;principale</translation>
    </message>
    <message>
        <location filename="../../Application/MainWindow.cpp" line="154"/>
        <source>&amp;Help</source>
        <translation>&amp;Aide</translation>
    </message>
    <message>
        <location filename="../../Application/MainWindow.cpp" line="155"/>
        <source>Check for &amp;Updates…</source>
        <translation>Rechercher des &amp;mises à jour…</translation>
    </message>
    <message>
        <location filename="../../Application/MainWindow.cpp" line="156"/>
        <source>Send &amp;Feedback…</source>
        <translation>Envoyer un &amp;commentaire…</translation>
    </message>
    <message>
        <location filename="../../Application/MainWindow.cpp" line="157"/>
        <source>&amp;Chat with the Developer…</source>
        <translation>&amp;Discuter avec le développeur…</translation>
    </message>
    <message>
        <location filename="../../Application/MainWindow.cpp" line="164"/>
        <location filename="../../Application/MainWindow.cpp" line="208"/>
        <source>Play</source>
        <translation>Lire</translation>
    </message>
    <message>
        <location filename="../../Application/MainWindow.cpp" line="170"/>
        <location filename="../../Application/MainWindow.cpp" line="255"/>
        <source>Play Similar from My Library</source>
        <translation>Lire des artistes similaires de ma bibliothèque</translation>
    </message>
    <message>
        <location filename="../../Application/MainWindow.cpp" line="192"/>
        <location filename="../../Application/MainWindow.cpp" line="196"/>
        <location filename="../../Application/MainWindow.cpp" line="208"/>
        <location filename="../../Application/MainWindow.cpp" line="251"/>
        <source>Play %1</source>
        <translation>Lire %1</translation>
    </message>
</context>
<context>
    <name>MusicFoldersDialog</name>
    <message>
        <location filename="../../Application/MusicFoldersDialog.cpp" line="16"/>
        <source>&amp;Add…</source>
        <translation>&amp;Ajouter…</translation>
    </message>
    <message>
        <location filename="../../Application/MusicFoldersDialog.cpp" line="17"/>
        <source>&amp;Remove</source>
        <translation>&amp;Retirer</translation>
    </message>
    <message>
        <location filename="../../Application/MusicFoldersDialog.cpp" line="19"/>
        <source>Music Folders</source>
        <translation>Dossiers de musique</translation>
    </message>
    <message>
        <location filename="../../Application/MusicFoldersDialog.cpp" line="20"/>
        <source>Corvale marks the similar artists whose music is in these folders.</source>
        <translation>Corvale signale les artistes similaires dont la musique se trouve dans ces dossiers.</translation>
    </message>
    <message>
        <location filename="../../Application/MusicFoldersDialog.cpp" line="22"/>
        <source>Music folders</source>
        <translation>Dossiers de musique</translation>
    </message>
    <message>
        <location filename="../../Application/MusicFoldersDialog.cpp" line="29"/>
        <source>Add a Music Folder</source>
        <translation>Ajouter un dossier de musique</translation>
    </message>
</context>
<context>
    <name>NSDateExtensions</name>
    <message>
        <location filename="../../RKKit/RKExtensions/NSDateExtensions.cpp" line="18"/>
        <source>1 hour</source>
        <translation>1 heure</translation>
    </message>
    <message numerus="yes">
        <location filename="../../RKKit/RKExtensions/NSDateExtensions.cpp" line="19"/>
        <source>%n hours</source>
        <translation>
            <numerusform>%n heure</numerusform>
            <numerusform>%n heures</numerusform>
        </translation>
    </message>
    <message>
        <location filename="../../RKKit/RKExtensions/NSDateExtensions.cpp" line="24"/>
        <source>1 minute</source>
        <translation>1 minute</translation>
    </message>
    <message numerus="yes">
        <location filename="../../RKKit/RKExtensions/NSDateExtensions.cpp" line="25"/>
        <source>%n minutes</source>
        <translation>
            <numerusform>%n minute</numerusform>
            <numerusform>%n minutes</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>NothingFoundNode</name>
    <message>
        <location filename="../../Application/Node.cpp" line="217"/>
        <source>No Similar Artists Found</source>
        <translation>Aucun artiste similaire trouvé</translation>
    </message>
    <message>
        <location filename="../../Application/Node.cpp" line="218"/>
        <source>Perhaps try a different name.</source>
        <translation>Essayez peut-être un autre nom.</translation>
    </message>
</context>
<context>
    <name>PlayController</name>
    <message>
        <location filename="../../Application/PlayController.cpp" line="72"/>
        <source>Select a similar artist to play.</source>
        <translation>Sélectionnez un artiste similaire à lire.</translation>
    </message>
    <message>
        <location filename="../../Application/PlayController.cpp" line="75"/>
        <location filename="../../Application/PlayController.cpp" line="87"/>
        <source>Your music library is not indexed.</source>
        <translation>Votre bibliothèque musicale n’est pas encore indexée.</translation>
    </message>
    <message>
        <location filename="../../Application/PlayController.cpp" line="77"/>
        <source>Your music library has no track by %1.</source>
        <translation>Votre bibliothèque n’a aucun morceau de %1.</translation>
    </message>
    <message>
        <location filename="../../Application/PlayController.cpp" line="84"/>
        <source>Select a lookup, the current player&apos;s artist or your recommendations.</source>
        <translation>Sélectionnez une recherche, l’artiste du lecteur ou vos recommandations.</translation>
    </message>
    <message>
        <location filename="../../Application/PlayController.cpp" line="89"/>
        <source>The similar artists have not arrived yet.</source>
        <translation>Les artistes similaires ne sont pas encore arrivés.</translation>
    </message>
    <message>
        <location filename="../../Application/PlayController.cpp" line="96"/>
        <source>Your music library has no track by any of these similar artists.</source>
        <translation>Votre bibliothèque n’a aucun morceau de ces artistes similaires.</translation>
    </message>
    <message>
        <location filename="../../Application/PlayController.cpp" line="199"/>
        <source>There are no recommendations yet.</source>
        <translation>Il n’y a pas encore de recommandations.</translation>
    </message>
    <message>
        <location filename="../../Application/PlayController.cpp" line="225"/>
        <source>The similar artists of %1 did not arrive.</source>
        <translation>Les artistes similaires de %1 ne sont pas arrivés.</translation>
    </message>
</context>
<context>
    <name>RKVersionChecker</name>
    <message>
        <location filename="../../RKKit/RKVersionChecker.cpp" line="105"/>
        <source>Version %1 is available to download.</source>
        <translation>La version %1 peut être téléchargée.</translation>
    </message>
    <message>
        <location filename="../../RKKit/RKVersionChecker.cpp" line="107"/>
        <source>You are using version %1 of %2. A newer release, version %3, is available.  It is highly recommended that you download the new version.</source>
        <translation>Vous utilisez la version %1 de %2. Une version plus récente, la %3, est disponible.  Il est vivement recommandé de télécharger la nouvelle version.</translation>
    </message>
    <message>
        <location filename="../../RKKit/RKVersionChecker.cpp" line="110"/>
        <source>Download...</source>
        <translation>Télécharger…</translation>
    </message>
    <message>
        <location filename="../../RKKit/RKVersionChecker.cpp" line="111"/>
        <source>Ignore</source>
        <translation>Ignorer</translation>
    </message>
    <message>
        <location filename="../../RKKit/RKVersionChecker.cpp" line="112"/>
        <source>Remind Later</source>
        <translation>Me le rappeler plus tard</translation>
    </message>
    <message>
        <location filename="../../RKKit/RKVersionChecker.cpp" line="136"/>
        <source>This is the most recent version.</source>
        <translation>Vous avez la version la plus récente.</translation>
    </message>
    <message>
        <location filename="../../RKKit/RKVersionChecker.cpp" line="137"/>
        <source>Excellent! You are using the most recent release of %1, version %2. There is currently no need to upgrade.</source>
        <translation>Excellent ! Vous utilisez la version la plus récente de %1, la version %2. Aucune mise à jour n’est nécessaire pour le moment.</translation>
    </message>
    <message>
        <location filename="../../RKKit/RKVersionChecker.cpp" line="139"/>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>URLQueryNode</name>
    <message>
        <location filename="../../Application/URLQueryNode.cpp" line="38"/>
        <source>%1 for %2</source>
        <translation>%1 pour %2</translation>
    </message>
    <message>
        <location filename="../../Application/URLQueryNode.cpp" line="55"/>
        <source>No application on this system opens these links.</source>
        <translation>Aucune application de ce système n’ouvre ces liens.</translation>
    </message>
    <message>
        <location filename="../../Application/URLQueryNode.cpp" line="155"/>
        <source>Search Google</source>
        <translation>Chercher sur Google</translation>
    </message>
    <message>
        <location filename="../../Application/URLQueryNode.cpp" line="158"/>
        <source>Search Google Images</source>
        <translation>Chercher sur Google Images</translation>
    </message>
    <message>
        <location filename="../../Application/URLQueryNode.cpp" line="161"/>
        <source>Search Google News</source>
        <translation>Chercher sur Google Actualités</translation>
    </message>
    <message>
        <location filename="../../Application/URLQueryNode.cpp" line="164"/>
        <source>Search Amazon.com</source>
        <translation>Chercher sur Amazon.com</translation>
    </message>
    <message>
        <location filename="../../Application/URLQueryNode.cpp" line="170"/>
        <source>Search Everything2</source>
        <translation>Chercher sur Everything2</translation>
    </message>
    <message>
        <location filename="../../Application/URLQueryNode.cpp" line="173"/>
        <source>Search Rolling Stone</source>
        <translation>Chercher sur Rolling Stone</translation>
    </message>
    <message>
        <location filename="../../Application/URLQueryNode.cpp" line="179"/>
        <source>Search iTunes Music Store</source>
        <translation>Chercher dans l’iTunes Music Store</translation>
    </message>
    <message>
        <location filename="../../Application/URLQueryNode.cpp" line="193"/>
        <source>Search with Acquisition</source>
        <translation>Chercher avec Acquisition</translation>
    </message>
    <message>
        <location filename="../../Application/URLQueryNode.cpp" line="201"/>
        <source>MusicBrainz</source>
        <translation>MusicBrainz</translation>
    </message>
    <message>
        <location filename="../../Application/URLQueryNode.cpp" line="213"/>
        <source>ListenBrainz</source>
        <translation>ListenBrainz</translation>
    </message>
    <message>
        <location filename="../../Application/URLQueryNode.cpp" line="226"/>
        <source>Search Bandcamp</source>
        <translation>Chercher sur Bandcamp</translation>
    </message>
    <message>
        <location filename="../../Application/URLQueryNode.cpp" line="240"/>
        <source>Search Wikipedia</source>
        <translation>Chercher sur Wikipédia</translation>
    </message>
    <message>
        <location filename="../../Application/URLQueryNode.cpp" line="251"/>
        <source>Search YouTube</source>
        <translation>Chercher sur YouTube</translation>
    </message>
    <message>
        <location filename="../../Application/URLQueryNode.cpp" line="259"/>
        <source>Search Discogs</source>
        <translation>Chercher sur Discogs</translation>
    </message>
</context>
</TS>
