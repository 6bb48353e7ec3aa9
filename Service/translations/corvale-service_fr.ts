<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr">
<context>
    <name>BannerPage</name>
    <message>
        <location filename="../BannerPage.cpp" line="16"/>
        <source>%1 — name an artist you like, and walk on from artist to artist.</source>
        <translation>%1 — nommez un artiste que vous aimez, et allez d’artiste en artiste.</translation>
    </message>
    <message>
        <location filename="../BannerPage.cpp" line="17"/>
        <source>Similar to %1: %2</source>
        <translation>Dans la lignée de %1 : %2</translation>
    </message>
    <message>
        <location filename="../BannerPage.cpp" line="18"/>
        <source>no similar artists known yet</source>
        <translation>aucun artiste similaire connu pour l’instant</translation>
    </message>
</context>
</TS>
