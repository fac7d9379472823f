<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="nl_NL" sourcelanguage="en">
<context>
    <name>Publishing</name>
    <message>
        <source>Print Results</source>
        <translation>Uitslag printen</translation>
    </message>
    <message>
        <source>Print the result list</source>
        <translation>De uitslagenlijst printen</translation>
    </message>
    <message>
        <source>Save PDF</source>
        <translation>PDF opslaan</translation>
    </message>
    <message>
        <source>Save the result list as a PDF beside the start list</source>
        <translation>De uitslagenlijst als PDF naast de startlijst opslaan</translation>
    </message>
    <message>
        <source>PDF Automatic</source>
        <translation>PDF automatisch</translation>
    </message>
    <message>
        <source>Saves the result list as a PDF after every save of the start list</source>
        <translation>Slaat de uitslagenlijst als PDF op na elke keer dat de startlijst wordt opgeslagen</translation>
    </message>
    <message>
        <source>Arena Screen</source>
        <translation>Ringscherm</translation>
    </message>
    <message>
        <source>Show the competitor on course and the best on a screen for the arena</source>
        <translation>De deelnemer op het parcours en de besten op een scherm voor de ring tonen</translation>
    </message>
    <message>
        <source>Screen %1: %2 (%3 x %4)</source>
        <translation>Scherm %1: %2 (%3 x %4)</translation>
    </message>
    <message>
        <source>Close Arena Screen</source>
        <translation>Ringscherm sluiten</translation>
    </message>
    <message>
        <source>Faults %1</source>
        <translation>Fouten %1</translation>
    </message>
    <message>
        <source>Rank %1</source>
        <translation>Plaats %1</translation>
    </message>
    <message>
        <source>Open a start list first</source>
        <translation>Open eerst een startlijst</translation>
    </message>
    <message>
        <source>PDF saved:</source>
        <translation>PDF opgeslagen:</translation>
    </message>
    <message>
        <source>Could not save PDF:</source>
        <translation>PDF kon niet worden opgeslagen:</translation>
    </message>
    <message>
        <source>Result list printed</source>
        <translation>Uitslagenlijst geprint</translation>
    </message>
    <message>
        <source>The result list could not be printed</source>
        <translation>De uitslagenlijst kon niet worden geprint</translation>
    </message>
    <message>
        <source>Printed %1 %2</source>
        <translation>Geprint %1 %2</translation>
    </message>
    <message>
        <source>Page %1 of %2</source>
        <translation>Pagina %1 van %2</translation>
    </message>
    <message>
        <source>Rank</source>
        <translation>Plaats</translation>
    </message>
    <message>
        <source>No.</source>
        <translation>Nr.</translation>
    </message>
    <message>
        <source>Rider</source>
        <translation>Ruiter</translation>
    </message>
    <message>
        <source>Horse</source>
        <translation>Paard</translation>
    </message>
    <message>
        <source>Points</source>
        <translation>Punten</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Tijd</translation>
    </message>
    <message>
        <source>Points 1</source>
        <translation>Punten 1</translation>
    </message>
    <message>
        <source>Time 1</source>
        <translation>Tijd 1</translation>
    </message>
    <message>
        <source>State</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Class Title</source>
        <translation>Titel van de rubriek</translation>
    </message>
    <message>
        <source>Web Server</source>
        <translation>Webserver</translation>
    </message>
    <message>
        <source>Web Port</source>
        <translation>Webpoort</translation>
    </message>
    <message>
        <source>Web Local Only</source>
        <translation>Web alleen lokaal</translation>
    </message>
    <message>
        <source>Publish Folder</source>
        <translation>Publicatiemap</translation>
    </message>
    <message>
        <source>Live results</source>
        <translation>Live-uitslagen</translation>
    </message>
    <message>
        <source>On course</source>
        <translation>Op het parcours</translation>
    </message>
    <message>
        <source>Class Title:</source>
        <translation>Titel van de rubriek:</translation>
    </message>
    <message>
        <source>Folder the results pages and feeds are written into; empty: off</source>
        <translation>Map waarin de uitslagpagina's en gegevens worden geschreven; leeg: uit</translation>
    </message>
    <message>
        <source>Live Results</source>
        <translation>Live-uitslagen</translation>
    </message>
    <message>
        <source>Live results at http://%1:%2/</source>
        <translation>Live-uitslagen op http://%1:%2/</translation>
    </message>
    <message>
        <source>Live results: no valid web port</source>
        <translation>Live-uitslagen: geen geldige webpoort</translation>
    </message>
    <message>
        <source>Live results: port %1 cannot be used (%2); trying again</source>
        <translation>Live-uitslagen: poort %1 kan niet worden gebruikt (%2); opnieuw proberen</translation>
    </message>
    <message>
        <source>On course:</source>
        <translation>In het parcours:</translation>
    </message>
    <message>
        <source>Phase 1 Points</source>
        <translation>Fase 1 punten</translation>
    </message>
    <message>
        <source>Phase 1 Time</source>
        <translation>Fase 1 tijd</translation>
    </message>
    <message>
        <source>Port of the web server</source>
        <translation>Poort van de webserver</translation>
    </message>
    <message>
        <source>Port:</source>
        <translation>Poort:</translation>
    </message>
    <message>
        <source>Publish Folder:</source>
        <translation>Publicatiemap:</translation>
    </message>
    <message>
        <source>Publish folder cannot be written (%1); trying again</source>
        <translation>Publicatiemap kan niet worden geschreven (%1); opnieuw proberen</translation>
    </message>
    <message>
        <source>Publish folder written again</source>
        <translation>Publicatiemap weer geschreven</translation>
    </message>
    <message>
        <source>Publish folder: %1</source>
        <translation>Publicatiemap: %1</translation>
    </message>
    <message>
        <source>Results</source>
        <translation>Uitslagen</translation>
    </message>
    <message>
        <source>Serves the live results page, the scoreboard overlay and the data feeds</source>
        <translation>Levert de live-uitslagenpagina, de scorebord-overlay en de datafeeds</translation>
    </message>
    <message>
        <source>The folder does not exist: %1</source>
        <translation>De map bestaat niet: %1</translation>
    </message>
    <message>
        <source>The results for the arena, the video and the spectators' phones</source>
        <translation>De uitslagen voor de piste, de video en de telefoons van de toeschouwers</translation>
    </message>
    <message>
        <source>Title of the class on the results pages; empty: the file name of the list</source>
        <translation>Titel van de rubriek op de uitslagpagina's; leeg: de bestandsnaam van de lijst</translation>
    </message>
    <message>
        <source>Updated</source>
        <translation>Bijgewerkt</translation>
    </message>
</context>
</TS>
