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
</context>
</TS>
