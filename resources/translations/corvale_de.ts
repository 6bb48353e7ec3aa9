<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>AdView</name>
    <message>
        <location filename="../../Application/AdView.cpp" line="158"/>
        <source>Banner</source>
        <translation>Banner</translation>
    </message>
</context>
<context>
    <name>BrowserView</name>
    <message>
        <location filename="../../Application/Browser/BrowserView.cpp" line="73"/>
        <source>Lookups</source>
        <translation>Suchen</translation>
    </message>
    <message>
        <location filename="../../Application/Browser/BrowserView.cpp" line="74"/>
        <source>Similar artists</source>
        <translation>Ähnliche Künstler</translation>
    </message>
    <message>
        <location filename="../../Application/Browser/BrowserView.cpp" line="75"/>
        <source>Links</source>
        <translation>Links</translation>
    </message>
</context>
<context>
    <name>CorrelationNode</name>
    <message>
        <location filename="../../Application/CorrelationNode.cpp" line="25"/>
        <location filename="../../Application/iTunesNode.cpp" line="124"/>
        <source>Similar to %1</source>
        <translation>Ähnlich wie %1</translation>
    </message>
    <message numerus="yes">
        <location filename="../../Application/CorrelationNode.cpp" line="50"/>
        <source>%1 — %n you know hidden</source>
        <translation>
            <numerusform>%1 — %n bekannter ausgeblendet</numerusform>
            <numerusform>%1 — %n bekannte ausgeblendet</numerusform>
        </translation>
    </message>
    <message>
        <location filename="../../Application/CorrelationNode.cpp" line="88"/>
        <source>Played once</source>
        <translation>Einmal gespielt</translation>
    </message>
    <message>
        <location filename="../../Application/CorrelationNode.cpp" line="89"/>
        <source>Played %1 times</source>
        <translation>%1-mal gespielt</translation>
    </message>
    <message>
        <location filename="../../Application/CorrelationNode.cpp" line="144"/>
        <source>Sources: %1</source>
        <translation>Quellen: %1</translation>
    </message>
    <message>
        <location filename="../../Application/CorrelationNode.cpp" line="176"/>
        <source>%1, %2 of 4 stars</source>
        <translation>%1, %2 von 4 Sternen</translation>
    </message>
    <message>
        <location filename="../../Application/CorrelationNode.cpp" line="178"/>
        <source>%1, in your library</source>
        <translation>%1, in Ihrer Musiksammlung</translation>
    </message>
    <message>
        <location filename="../../Application/CorrelationNode.cpp" line="189"/>
        <source>1 track in your library</source>
        <translation>1 Titel in Ihrer Musiksammlung</translation>
    </message>
    <message numerus="yes">
        <location filename="../../Application/CorrelationNode.cpp" line="190"/>
        <source>%n tracks in your library</source>
        <translation>
            <numerusform>%n Titel in Ihrer Musiksammlung</numerusform>
            <numerusform>%n Titel in Ihrer Musiksammlung</numerusform>
        </translation>
    </message>
    <message>
        <location filename="../../Application/CorrelationNode.cpp" line="201"/>
        <source>Corvale&apos;s catalog</source>
        <translation>Corvales Katalog</translation>
    </message>
    <message>
        <location filename="../../Application/CorrelationNode.cpp" line="210"/>
        <source>%1 %2 %</source>
        <translation>%1 %2 %</translation>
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
        <translation>Anhalten</translation>
    </message>
    <message>
        <location filename="../../Application/LibraryProgressStrip.cpp" line="28"/>
        <source>Reading your music</source>
        <translation>Ihre Musik wird gelesen</translation>
    </message>
    <message>
        <location filename="../../Application/LibraryProgressStrip.cpp" line="29"/>
        <source>Stop reading your music</source>
        <translation>Lesen Ihrer Musik anhalten</translation>
    </message>
    <message>
        <location filename="../../Application/LibraryProgressStrip.cpp" line="66"/>
        <source>Reading your music: %1 of %2 files</source>
        <translation>Ihre Musik wird gelesen: %1 von %2 Dateien</translation>
    </message>
</context>
<context>
    <name>MainController</name>
    <message>
        <location filename="../../Application/MainController.cpp" line="44"/>
        <source>An artist&apos;s name can be at most %1 characters long.</source>
        <translation>Ein Künstlername darf höchstens %1 Zeichen lang sein.</translation>
    </message>
    <message>
        <location filename="../../Application/MainController.cpp" line="46"/>
        <source>An artist&apos;s name cannot hold line breaks, tabs or other control characters.</source>
        <translation>Ein Künstlername darf keine Zeilenumbrüche, Tabulatoren oder anderen Steuerzeichen enthalten.</translation>
    </message>
    <message>
        <location filename="../../Application/MainController.cpp" line="54"/>
        <source>Type an artist&apos;s name.</source>
        <translation>Geben Sie einen Künstlernamen ein.</translation>
    </message>
</context>
<context>
    <name>MainNode</name>
    <message>
        <location filename="../../Application/MainNode.cpp" line="25"/>
        <source>Current iTunes Artist</source>
        <translation>Aktueller Künstler im Player</translation>
    </message>
    <message>
        <location filename="../../Application/MainNode.cpp" line="29"/>
        <source>Brondel&apos;s Picks</source>
        <translation>Brondels Empfehlungen</translation>
    </message>
    <message>
        <location filename="../../Application/MainNode.cpp" line="30"/>
        <source>hand chosen for your enjoyment</source>
        <translation>handverlesen für Ihren Genuss</translation>
    </message>
    <message>
        <location filename="../../Application/MainNode.cpp" line="35"/>
        <source>Your Recommendations</source>
        <translation>Ihre Empfehlungen</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <location filename="../../Application/MainWindow.cpp" line="74"/>
        <source>Artist name — press Return to find similar artists</source>
        <translation>Künstlername – Eingabetaste sucht ähnliche Künstler</translation>
    </message>
    <message>
        <location filename="../../Application/MainWindow.cpp" line="75"/>
        <source>Artist</source>
        <translation>Künstler</translation>
    </message>
    <message>
        <location filename="../../Application/MainWindow.cpp" line="123"/>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <location filename="../../Application/MainWindow.cpp" line="124"/>
        <source>&amp;New Lookup…</source>
        <translation>&amp;Neue Suche …</translation>
    </message>
    <message>
        <location filename="../../Application/MainWindow.cpp" line="130"/>
        <source>&amp;Music Folders…</source>
        <translation>&amp;Musikordner…</translation>
    </message>
    <message>
        <location filename="../../Application/MainWindow.cpp" line="133"/>
        <source>&amp;Quit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <location filename="../../Application/MainWindow.cpp" line="138"/>
        <source>&amp;View</source>
        <translation>&amp;Ansicht</translation>
    </message>
    <message>
        <location filename="../../Application/MainWindow.cpp" line="139"/>
        <source>Hide Artists I Know</source>
        <translation>Bekannte Künstler ausblenden</translation>
    </message>
    <message>
        <location filename="../../Application/MainWindow.cpp" line="145"/>
        <source>&amp;Go</source>
        <translation>&amp;Gehe zu</translation>
    </message>
    <message>
        <location filename="../../Application/MainWindow.cpp" line="146"/>
        <source>Current iTunes Artist</source>
        <translation>Aktueller Künstler im Player</translation>
    </message>
    <message>
        <location filename="../../Application/MainWindow.cpp" line="147"/>
        <source>Brondel&apos;s Picks</source>
        <translation>Brondels Empfehlungen</translation>
    </message>
    <message>
        <location filename="../../Application/MainWindow.cpp" line="148"/>
        <source>Your Recommendations</source>
        <translation>Ihre Empfehlungen</translation>
    </message>
    <message>
        <location filename="../../Application/MainWindow.cpp" line="151"/>
        <source>&amp;Window</source>
        <translation>&amp;Fenster</translation>
    </message>
    <message>
        <location filename="../../Application/MainWindow.cpp" line="152"/>
        <source>&amp;Main Window</source>
        <translation>&amp;Hauptfenster</translation>
    </message>
    <message>
        <location filename="../../Application/MainWindow.cpp" line="154"/>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <location filename="../../Application/MainWindow.cpp" line="155"/>
        <source>Check for &amp;Updates…</source>
        <translation>Nach &amp;Aktualisierungen suchen …</translation>
    </message>
    <message>
        <location filename="../../Application/MainWindow.cpp" line="156"/>
        <source>Send &amp;Feedback…</source>
        <translation>&amp;Rückmeldung senden …</translation>
    </message>
    <message>
        <location filename="../../Application/MainWindow.cpp" line="157"/>
        <source>&amp;Chat with the Developer…</source>
        <translation>Mit dem Entwickler &amp;chatten …</translation>
    </message>
    <message>
        <location filename="../../Application/MainWindow.cpp" line="164"/>
        <location filename="../../Application/MainWindow.cpp" line="208"/>
        <source>Play</source>
        <translation>Abspielen</translation>
    </message>
    <message>
        <location filename="../../Application/MainWindow.cpp" line="170"/>
        <location filename="../../Application/MainWindow.cpp" line="255"/>
        <source>Play Similar from My Library</source>
        <translation>Ähnliches aus meiner Sammlung abspielen</translation>
    </message>
    <message>
        <location filename="../../Application/MainWindow.cpp" line="192"/>
        <location filename="../../Application/MainWindow.cpp" line="196"/>
        <location filename="../../Application/MainWindow.cpp" line="208"/>
        <location filename="../../Application/MainWindow.cpp" line="251"/>
        <source>Play %1</source>
        <translation>%1 abspielen</translation>
    </message>
</context>
<context>
    <name>MusicFoldersDialog</name>
    <message>
        <location filename="../../Application/MusicFoldersDialog.cpp" line="16"/>
        <source>&amp;Add…</source>
        <translation>&amp;Hinzufügen…</translation>
    </message>
    <message>
        <location filename="../../Application/MusicFoldersDialog.cpp" line="17"/>
        <source>&amp;Remove</source>
        <translation>&amp;Entfernen</translation>
    </message>
    <message>
        <location filename="../../Application/MusicFoldersDialog.cpp" line="19"/>
        <source>Music Folders</source>
        <translation>Musikordner</translation>
    </message>
    <message>
        <location filename="../../Application/MusicFoldersDialog.cpp" line="20"/>
        <source>Corvale marks the similar artists whose music is in these folders.</source>
        <translation>Corvale markiert die ähnlichen Künstler, deren Musik in diesen Ordnern liegt.</translation>
    </message>
    <message>
        <location filename="../../Application/MusicFoldersDialog.cpp" line="22"/>
        <source>Music folders</source>
        <translation>Musikordner</translation>
    </message>
    <message>
        <location filename="../../Application/MusicFoldersDialog.cpp" line="29"/>
        <source>Add a Music Folder</source>
        <translation>Musikordner hinzufügen</translation>
    </message>
</context>
<context>
    <name>NSDateExtensions</name>
    <message>
        <location filename="../../RKKit/RKExtensions/NSDateExtensions.cpp" line="18"/>
        <source>1 hour</source>
        <translation>1 Stunde</translation>
    </message>
    <message numerus="yes">
        <location filename="../../RKKit/RKExtensions/NSDateExtensions.cpp" line="19"/>
        <source>%n hours</source>
        <translation>
            <numerusform>%n Stunde</numerusform>
            <numerusform>%n Stunden</numerusform>
        </translation>
    </message>
    <message>
        <location filename="../../RKKit/RKExtensions/NSDateExtensions.cpp" line="24"/>
        <source>1 minute</source>
        <translation>1 Minute</translation>
    </message>
    <message numerus="yes">
        <location filename="../../RKKit/RKExtensions/NSDateExtensions.cpp" line="25"/>
        <source>%n minutes</source>
        <translation>
            <numerusform>%n Minute</numerusform>
            <numerusform>%n Minuten</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>NothingFoundNode</name>
    <message>
        <location filename="../../Application/Node.cpp" line="217"/>
        <source>No Similar Artists Found</source>
        <translation>Keine ähnlichen Künstler gefunden</translation>
    </message>
    <message>
        <location filename="../../Application/Node.cpp" line="218"/>
        <source>Perhaps try a different name.</source>
        <translation>Versuchen Sie einen anderen Namen.</translation>
    </message>
</context>
<context>
    <name>PlayController</name>
    <message>
        <location filename="../../Application/PlayController.cpp" line="72"/>
        <source>Select a similar artist to play.</source>
        <translation>Wählen Sie einen ähnlichen Künstler zum Abspielen.</translation>
    </message>
    <message>
        <location filename="../../Application/PlayController.cpp" line="75"/>
        <location filename="../../Application/PlayController.cpp" line="87"/>
        <source>Your music library is not indexed.</source>
        <translation>Ihre Musiksammlung ist noch nicht eingelesen.</translation>
    </message>
    <message>
        <location filename="../../Application/PlayController.cpp" line="77"/>
        <source>Your music library has no track by %1.</source>
        <translation>Ihre Musiksammlung hat keinen Titel von %1.</translation>
    </message>
    <message>
        <location filename="../../Application/PlayController.cpp" line="84"/>
        <source>Select a lookup, the current player&apos;s artist or your recommendations.</source>
        <translation>Wählen Sie eine Suche, den Künstler des Players oder Ihre Empfehlungen.</translation>
    </message>
    <message>
        <location filename="../../Application/PlayController.cpp" line="89"/>
        <source>The similar artists have not arrived yet.</source>
        <translation>Die ähnlichen Künstler sind noch nicht da.</translation>
    </message>
    <message>
        <location filename="../../Application/PlayController.cpp" line="96"/>
        <source>Your music library has no track by any of these similar artists.</source>
        <translation>Ihre Musiksammlung hat keinen Titel dieser ähnlichen Künstler.</translation>
    </message>
    <message>
        <location filename="../../Application/PlayController.cpp" line="199"/>
        <source>There are no recommendations yet.</source>
        <translation>Es gibt noch keine Empfehlungen.</translation>
    </message>
    <message>
        <location filename="../../Application/PlayController.cpp" line="225"/>
        <source>The similar artists of %1 did not arrive.</source>
        <translation>Die ähnlichen Künstler von %1 sind nicht angekommen.</translation>
    </message>
</context>
<context>
    <name>RKVersionChecker</name>
    <message>
        <location filename="../../RKKit/RKVersionChecker.cpp" line="105"/>
        <source>Version %1 is available to download.</source>
        <translation>Version %1 steht zum Herunterladen bereit.</translation>
    </message>
    <message>
        <location filename="../../RKKit/RKVersionChecker.cpp" line="107"/>
        <source>You are using version %1 of %2. A newer release, version %3, is available.  It is highly recommended that you download the new version.</source>
        <translation>Sie verwenden Version %1 von %2. Eine neuere Version, %3, ist verfügbar.  Es wird dringend empfohlen, die neue Version herunterzuladen.</translation>
    </message>
    <message>
        <location filename="../../RKKit/RKVersionChecker.cpp" line="110"/>
        <source>Download...</source>
        <translation>Herunterladen …</translation>
    </message>
    <message>
        <location filename="../../RKKit/RKVersionChecker.cpp" line="111"/>
        <source>Ignore</source>
        <translation>Ignorieren</translation>
    </message>
    <message>
        <location filename="../../RKKit/RKVersionChecker.cpp" line="112"/>
        <source>Remind Later</source>
        <translation>Später erinnern</translation>
    </message>
    <message>
        <location filename="../../RKKit/RKVersionChecker.cpp" line="136"/>
        <source>This is the most recent version.</source>
        <translation>Dies ist die neueste Version.</translation>
    </message>
    <message>
        <location filename="../../RKKit/RKVersionChecker.cpp" line="137"/>
        <source>Excellent! You are using the most recent release of %1, version %2. There is currently no need to upgrade.</source>
        <translation>Ausgezeichnet! Sie verwenden die neueste Version von %1, Version %2. Eine Aktualisierung ist derzeit nicht nötig.</translation>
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
        <translation>%1 nach %2</translation>
    </message>
    <message>
        <location filename="../../Application/URLQueryNode.cpp" line="55"/>
        <source>No application on this system opens these links.</source>
        <translation>Keine Anwendung auf diesem System öffnet diese Links.</translation>
    </message>
    <message>
        <location filename="../../Application/URLQueryNode.cpp" line="155"/>
        <source>Search Google</source>
        <translation>Bei Google suchen</translation>
    </message>
    <message>
        <location filename="../../Application/URLQueryNode.cpp" line="158"/>
        <source>Search Google Images</source>
        <translation>Bei Google Bilder suchen</translation>
    </message>
    <message>
        <location filename="../../Application/URLQueryNode.cpp" line="161"/>
        <source>Search Google News</source>
        <translation>Bei Google News suchen</translation>
    </message>
    <message>
        <location filename="../../Application/URLQueryNode.cpp" line="164"/>
        <source>Search Amazon.com</source>
        <translation>Bei Amazon.com suchen</translation>
    </message>
    <message>
        <location filename="../../Application/URLQueryNode.cpp" line="170"/>
        <source>Search Everything2</source>
        <translation>Bei Everything2 suchen</translation>
    </message>
    <message>
        <location filename="../../Application/URLQueryNode.cpp" line="173"/>
        <source>Search Rolling Stone</source>
        <translation>Bei Rolling Stone suchen</translation>
    </message>
    <message>
        <location filename="../../Application/URLQueryNode.cpp" line="179"/>
        <source>Search iTunes Music Store</source>
        <translation>Im iTunes Music Store suchen</translation>
    </message>
    <message>
        <location filename="../../Application/URLQueryNode.cpp" line="193"/>
        <source>Search with Acquisition</source>
        <translation>Mit Acquisition suchen</translation>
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
        <translation>Bei Bandcamp suchen</translation>
    </message>
    <message>
        <location filename="../../Application/URLQueryNode.cpp" line="240"/>
        <source>Search Wikipedia</source>
        <translation>In der Wikipedia suchen</translation>
    </message>
    <message>
        <location filename="../../Application/URLQueryNode.cpp" line="251"/>
        <source>Search YouTube</source>
        <translation>Bei YouTube suchen</translation>
    </message>
    <message>
        <location filename="../../Application/URLQueryNode.cpp" line="259"/>
        <source>Search Discogs</source>
        <translation>Bei Discogs suchen</translation>
    </message>
</context>
</TS>
