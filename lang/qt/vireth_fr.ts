<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR" sourcelanguage="en">
<context>
    <name>Publishing</name>
    <message>
        <source>Print Results</source>
        <translation>Imprimer résultats</translation>
    </message>
    <message>
        <source>Print the result list</source>
        <translation>Imprimer la liste des résultats</translation>
    </message>
    <message>
        <source>Save PDF</source>
        <translation>Enregistrer PDF</translation>
    </message>
    <message>
        <source>Save the result list as a PDF beside the start list</source>
        <translation>Enregistrer la liste des résultats en PDF à côté de la liste de départ</translation>
    </message>
    <message>
        <source>PDF Automatic</source>
        <translation>PDF automatique</translation>
    </message>
    <message>
        <source>Saves the result list as a PDF after every save of the start list</source>
        <translation>Enregistre la liste des résultats en PDF après chaque enregistrement de la liste de départ</translation>
    </message>
    <message>
        <source>Arena Screen</source>
        <translation>Écran de piste</translation>
    </message>
    <message>
        <source>Show the competitor on course and the best on a screen for the arena</source>
        <translation>Afficher le concurrent en piste et les meilleurs sur un écran pour la piste</translation>
    </message>
    <message>
        <source>Screen %1: %2 (%3 x %4)</source>
        <translation>Écran %1 : %2 (%3 x %4)</translation>
    </message>
    <message>
        <source>Close Arena Screen</source>
        <translation>Fermer l'écran de piste</translation>
    </message>
    <message>
        <source>Faults %1</source>
        <translation>Pénalités %1</translation>
    </message>
    <message>
        <source>Rank %1</source>
        <translation>Rang %1</translation>
    </message>
    <message>
        <source>Open a start list first</source>
        <translation>Ouvrez d'abord une liste de départ</translation>
    </message>
    <message>
        <source>PDF saved:</source>
        <translation>PDF enregistré :</translation>
    </message>
    <message>
        <source>Could not save PDF:</source>
        <translation>Impossible d'enregistrer le PDF :</translation>
    </message>
    <message>
        <source>Result list printed</source>
        <translation>Liste des résultats imprimée</translation>
    </message>
    <message>
        <source>The result list could not be printed</source>
        <translation>La liste des résultats n'a pas pu être imprimée</translation>
    </message>
    <message>
        <source>Printed %1 %2</source>
        <translation>Imprimé le %1 à %2</translation>
    </message>
    <message>
        <source>Page %1 of %2</source>
        <translation>Page %1 sur %2</translation>
    </message>
    <message>
        <source>Rank</source>
        <translation>Rang</translation>
    </message>
    <message>
        <source>No.</source>
        <translation>N°</translation>
    </message>
    <message>
        <source>Rider</source>
        <translation>Cavalier</translation>
    </message>
    <message>
        <source>Horse</source>
        <translation>Cheval</translation>
    </message>
    <message>
        <source>Points</source>
        <translation>Points</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Temps</translation>
    </message>
    <message>
        <source>Points 1</source>
        <translation>Points 1</translation>
    </message>
    <message>
        <source>Time 1</source>
        <translation>Temps 1</translation>
    </message>
    <message>
        <source>State</source>
        <translation>État</translation>
    </message>
    <message>
        <source>Class Title</source>
        <translation>Titre de l'épreuve</translation>
    </message>
    <message>
        <source>Web Server</source>
        <translation>Serveur web</translation>
    </message>
    <message>
        <source>Web Port</source>
        <translation>Port web</translation>
    </message>
    <message>
        <source>Web Local Only</source>
        <translation>Web local uniquement</translation>
    </message>
    <message>
        <source>Publish Folder</source>
        <translation>Dossier de publication</translation>
    </message>
    <message>
        <source>Live results</source>
        <translation>Résultats en direct</translation>
    </message>
    <message>
        <source>On course</source>
        <translation>En piste</translation>
    </message>
</context>
</TS>
