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
        <location filename="../../Application/Browser/BrowserView.cpp" line="56"/>
        <source>Lookups</source>
        <translation>Suchen</translation>
    </message>
    <message>
        <location filename="../../Application/Browser/BrowserView.cpp" line="57"/>
        <source>Similar artists</source>
        <translation>Ähnliche Künstler</translation>
    </message>
    <message>
        <location filename="../../Application/Browser/BrowserView.cpp" line="58"/>
        <source>Links</source>
        <translation>Links</translation>
    </message>
</context>
<context>
    <name>CorrelationNode</name>
    <message>
        <location filename="../../Application/CorrelationNode.cpp" line="20"/>
        <location filename="../../Application/iTunesNode.cpp" line="96"/>
        <source>Similar to %1</source>
        <translation>Ähnlich wie %1</translation>
    </message>
    <message>
        <location filename="../../Application/CorrelationNode.cpp" line="78"/>
        <source>Sources: %1</source>
        <translation>Quellen: %1</translation>
    </message>
    <message>
        <location filename="../../Application/CorrelationNode.cpp" line="111"/>
        <source>%1, %2 of 4 stars</source>
        <translation>%1, %2 von 4 Sternen</translation>
    </message>
    <message>
        <location filename="../../Application/CorrelationNode.cpp" line="121"/>
        <source>Corvale&apos;s catalog</source>
        <translation>Corvales Katalog</translation>
    </message>
    <message>
        <location filename="../../Application/CorrelationNode.cpp" line="130"/>
        <source>%1 %2 %</source>
        <translation>%1 %2 %</translation>
    </message>
    <message>
        <location filename="../../Application/CorrelationNode.cpp" line="132"/>
        <source>, </source>
        <translation>, </translation>
    </message>
</context>
<context>
    <name>MainController</name>
    <message>
        <location filename="../../Application/MainController.cpp" line="36"/>
        <source>An artist&apos;s name can be at most %1 characters long.</source>
        <translation>Ein Künstlername darf höchstens %1 Zeichen lang sein.</translation>
    </message>
    <message>
        <location filename="../../Application/MainController.cpp" line="38"/>
        <source>An artist&apos;s name cannot hold line breaks, tabs or other control characters.</source>
        <translation>Ein Künstlername darf keine Zeilenumbrüche, Tabulatoren oder anderen Steuerzeichen enthalten.</translation>
    </message>
    <message>
        <location filename="../../Application/MainController.cpp" line="46"/>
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
        <location filename="../../Application/MainWindow.cpp" line="64"/>
        <source>Artist name — press Return to find similar artists</source>
        <translation>Künstlername – Eingabetaste sucht ähnliche Künstler</translation>
    </message>
    <message>
        <location filename="../../Application/MainWindow.cpp" line="65"/>
        <source>Artist</source>
        <translation>Künstler</translation>
    </message>
    <message>
        <location filename="../../Application/MainWindow.cpp" line="110"/>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <location filename="../../Application/MainWindow.cpp" line="111"/>
        <source>&amp;New Lookup…</source>
        <translation>&amp;Neue Suche …</translation>
    </message>
    <message>
        <location filename="../../Application/MainWindow.cpp" line="118"/>
        <source>&amp;Quit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <location filename="../../Application/MainWindow.cpp" line="123"/>
        <source>&amp;Go</source>
        <translation>&amp;Gehe zu</translation>
    </message>
    <message>
        <location filename="../../Application/MainWindow.cpp" line="124"/>
        <source>Current iTunes Artist</source>
        <translation>Aktueller Künstler im Player</translation>
    </message>
    <message>
        <location filename="../../Application/MainWindow.cpp" line="125"/>
        <source>Brondel&apos;s Picks</source>
        <translation>Brondels Empfehlungen</translation>
    </message>
    <message>
        <location filename="../../Application/MainWindow.cpp" line="126"/>
        <source>Your Recommendations</source>
        <translation>Ihre Empfehlungen</translation>
    </message>
    <message>
        <location filename="../../Application/MainWindow.cpp" line="128"/>
        <source>&amp;Window</source>
        <translation>&amp;Fenster</translation>
    </message>
    <message>
        <location filename="../../Application/MainWindow.cpp" line="129"/>
        <source>&amp;Main Window</source>
        <translation>&amp;Hauptfenster</translation>
    </message>
    <message>
        <location filename="../../Application/MainWindow.cpp" line="131"/>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <location filename="../../Application/MainWindow.cpp" line="132"/>
        <source>Check for &amp;Updates…</source>
        <translation>Nach &amp;Aktualisierungen suchen …</translation>
    </message>
    <message>
        <location filename="../../Application/MainWindow.cpp" line="133"/>
        <source>Send &amp;Feedback…</source>
        <translation>&amp;Rückmeldung senden …</translation>
    </message>
    <message>
        <location filename="../../Application/MainWindow.cpp" line="134"/>
        <source>&amp;Chat with the Developer…</source>
        <translation>Mit dem Entwickler &amp;chatten …</translation>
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
        <location filename="../../Application/Node.cpp" line="212"/>
        <source>No Similar Artists Found</source>
        <translation>Keine ähnlichen Künstler gefunden</translation>
    </message>
    <message>
        <location filename="../../Application/Node.cpp" line="213"/>
        <source>Perhaps try a different name.</source>
        <translation>Versuchen Sie einen anderen Namen.</translation>
    </message>
</context>
<context>
    <name>RKVersionChecker</name>
    <message>
        <location filename="../../RKKit/RKVersionChecker.cpp" line="106"/>
        <source>Version %1 is available to download.</source>
        <translation>Version %1 steht zum Herunterladen bereit.</translation>
    </message>
    <message>
        <location filename="../../RKKit/RKVersionChecker.cpp" line="108"/>
        <source>You are using version %1 of %2. A newer release, version %3, is available.  It is highly recommended that you download the new version.</source>
        <translation>Sie verwenden Version %1 von %2. Eine neuere Version, %3, ist verfügbar.  Es wird dringend empfohlen, die neue Version herunterzuladen.</translation>
    </message>
    <message>
        <location filename="../../RKKit/RKVersionChecker.cpp" line="111"/>
        <source>Download...</source>
        <translation>Herunterladen …</translation>
    </message>
    <message>
        <location filename="../../RKKit/RKVersionChecker.cpp" line="112"/>
        <source>Ignore</source>
        <translation>Ignorieren</translation>
    </message>
    <message>
        <location filename="../../RKKit/RKVersionChecker.cpp" line="113"/>
        <source>Remind Later</source>
        <translation>Später erinnern</translation>
    </message>
    <message>
        <location filename="../../RKKit/RKVersionChecker.cpp" line="137"/>
        <source>This is the most recent version.</source>
        <translation>Dies ist die neueste Version.</translation>
    </message>
    <message>
        <location filename="../../RKKit/RKVersionChecker.cpp" line="138"/>
        <source>Excellent! You are using the most recent release of %1, version %2. There is currently no need to upgrade.</source>
        <translation>Ausgezeichnet! Sie verwenden die neueste Version von %1, Version %2. Eine Aktualisierung ist derzeit nicht nötig.</translation>
    </message>
    <message>
        <location filename="../../RKKit/RKVersionChecker.cpp" line="140"/>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>URLQueryNode</name>
    <message>
        <location filename="../../Application/URLQueryNode.cpp" line="39"/>
        <source>%1 for %2</source>
        <translation>%1 nach %2</translation>
    </message>
    <message>
        <location filename="../../Application/URLQueryNode.cpp" line="56"/>
        <source>No application on this system opens these links.</source>
        <translation>Keine Anwendung auf diesem System öffnet diese Links.</translation>
    </message>
    <message>
        <location filename="../../Application/URLQueryNode.cpp" line="156"/>
        <source>Search Google</source>
        <translation>Bei Google suchen</translation>
    </message>
    <message>
        <location filename="../../Application/URLQueryNode.cpp" line="159"/>
        <source>Search Google Images</source>
        <translation>Bei Google Bilder suchen</translation>
    </message>
    <message>
        <location filename="../../Application/URLQueryNode.cpp" line="162"/>
        <source>Search Google News</source>
        <translation>Bei Google News suchen</translation>
    </message>
    <message>
        <location filename="../../Application/URLQueryNode.cpp" line="165"/>
        <source>Search Amazon.com</source>
        <translation>Bei Amazon.com suchen</translation>
    </message>
    <message>
        <location filename="../../Application/URLQueryNode.cpp" line="171"/>
        <source>Search Everything2</source>
        <translation>Bei Everything2 suchen</translation>
    </message>
    <message>
        <location filename="../../Application/URLQueryNode.cpp" line="174"/>
        <source>Search Rolling Stone</source>
        <translation>Bei Rolling Stone suchen</translation>
    </message>
    <message>
        <location filename="../../Application/URLQueryNode.cpp" line="180"/>
        <source>Search iTunes Music Store</source>
        <translation>Im iTunes Music Store suchen</translation>
    </message>
    <message>
        <location filename="../../Application/URLQueryNode.cpp" line="194"/>
        <source>Search with Acquisition</source>
        <translation>Mit Acquisition suchen</translation>
    </message>
    <message>
        <location filename="../../Application/URLQueryNode.cpp" line="202"/>
        <source>MusicBrainz</source>
        <translation>MusicBrainz</translation>
    </message>
    <message>
        <location filename="../../Application/URLQueryNode.cpp" line="214"/>
        <source>ListenBrainz</source>
        <translation>ListenBrainz</translation>
    </message>
    <message>
        <location filename="../../Application/URLQueryNode.cpp" line="227"/>
        <source>Search Bandcamp</source>
        <translation>Bei Bandcamp suchen</translation>
    </message>
    <message>
        <location filename="../../Application/URLQueryNode.cpp" line="241"/>
        <source>Search Wikipedia</source>
        <translation>In der Wikipedia suchen</translation>
    </message>
    <message>
        <location filename="../../Application/URLQueryNode.cpp" line="252"/>
        <source>Search YouTube</source>
        <translation>Bei YouTube suchen</translation>
    </message>
    <message>
        <location filename="../../Application/URLQueryNode.cpp" line="260"/>
        <source>Search Discogs</source>
        <translation>Bei Discogs suchen</translation>
    </message>
</context>
</TS>
