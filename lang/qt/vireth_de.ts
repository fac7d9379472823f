<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE" sourcelanguage="en">
<context>
    <name>Publishing</name>
    <message>
        <source>Print Results</source>
        <translation>Ergebnisse drucken</translation>
    </message>
    <message>
        <source>Print the result list</source>
        <translation>Die Ergebnisliste drucken</translation>
    </message>
    <message>
        <source>Save PDF</source>
        <translation>PDF speichern</translation>
    </message>
    <message>
        <source>Save the result list as a PDF beside the start list</source>
        <translation>Die Ergebnisliste als PDF neben der Startliste speichern</translation>
    </message>
    <message>
        <source>PDF Automatic</source>
        <translation>PDF automatisch</translation>
    </message>
    <message>
        <source>Saves the result list as a PDF after every save of the start list</source>
        <translation>Speichert die Ergebnisliste nach jedem Speichern der Startliste als PDF</translation>
    </message>
    <message>
        <source>Arena Screen</source>
        <translation>Arena-Anzeige</translation>
    </message>
    <message>
        <source>Show the competitor on course and the best on a screen for the arena</source>
        <translation>Den Reiter im Parcours und die Besten auf einer Anzeige für die Arena zeigen</translation>
    </message>
    <message>
        <source>Screen %1: %2 (%3 x %4)</source>
        <translation>Bildschirm %1: %2 (%3 x %4)</translation>
    </message>
    <message>
        <source>Close Arena Screen</source>
        <translation>Arena-Anzeige schließen</translation>
    </message>
    <message>
        <source>Faults %1</source>
        <translation>Fehler %1</translation>
    </message>
    <message>
        <source>Rank %1</source>
        <translation>Rang %1</translation>
    </message>
    <message>
        <source>Open a start list first</source>
        <translation>Bitte zuerst eine Startliste öffnen</translation>
    </message>
    <message>
        <source>PDF saved:</source>
        <translation>PDF gespeichert:</translation>
    </message>
    <message>
        <source>Could not save PDF:</source>
        <translation>PDF konnte nicht gespeichert werden:</translation>
    </message>
    <message>
        <source>Result list printed</source>
        <translation>Ergebnisliste gedruckt</translation>
    </message>
    <message>
        <source>The result list could not be printed</source>
        <translation>Die Ergebnisliste konnte nicht gedruckt werden</translation>
    </message>
    <message>
        <source>Printed %1 %2</source>
        <translation>Gedruckt %1 %2</translation>
    </message>
    <message>
        <source>Page %1 of %2</source>
        <translation>Seite %1 von %2</translation>
    </message>
    <message>
        <source>Rank</source>
        <translation>Rang</translation>
    </message>
    <message>
        <source>No.</source>
        <translation>Nr.</translation>
    </message>
    <message>
        <source>Rider</source>
        <translation>Reiter</translation>
    </message>
    <message>
        <source>Horse</source>
        <translation>Pferd</translation>
    </message>
    <message>
        <source>Points</source>
        <translation>Punkte</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Zeit</translation>
    </message>
    <message>
        <source>Points 1</source>
        <translation>Punkte 1</translation>
    </message>
    <message>
        <source>Time 1</source>
        <translation>Zeit 1</translation>
    </message>
    <message>
        <source>State</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Class Title</source>
        <translation>Prüfungstitel</translation>
    </message>
    <message>
        <source>Web Server</source>
        <translation>Webserver</translation>
    </message>
    <message>
        <source>Web Port</source>
        <translation>Web-Port</translation>
    </message>
    <message>
        <source>Web Local Only</source>
        <translation>Web nur lokal</translation>
    </message>
    <message>
        <source>Publish Folder</source>
        <translation>Veröffentlichungsordner</translation>
    </message>
    <message>
        <source>Live results</source>
        <translation>Live-Ergebnisse</translation>
    </message>
    <message>
        <source>On course</source>
        <translation>Im Parcours</translation>
    </message>
</context>
</TS>
