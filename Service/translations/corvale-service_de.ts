<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>BannerPage</name>
    <message>
        <location filename="../BannerPage.cpp" line="16"/>
        <source>%1 — name an artist you like, and walk on from artist to artist.</source>
        <translation>%1 — nennen Sie einen Künstler, den Sie mögen, und ziehen Sie weiter.</translation>
    </message>
    <message>
        <location filename="../BannerPage.cpp" line="17"/>
        <source>Similar to %1: %2</source>
        <translation>Ähnlich wie %1: %2</translation>
    </message>
    <message>
        <location filename="../BannerPage.cpp" line="18"/>
        <source>no similar artists known yet</source>
        <translation>noch keine ähnlichen Künstler bekannt</translation>
    </message>
</context>
</TS>
