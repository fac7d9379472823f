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
    <message>
        <source>Class Title:</source>
        <translation>Titre de l'épreuve :</translation>
    </message>
    <message>
        <source>Folder the results pages and feeds are written into; empty: off</source>
        <translation>Dossier où les pages et les flux de résultats sont écrits ; vide : désactivé</translation>
    </message>
    <message>
        <source>Live Results</source>
        <translation>Résultats en direct</translation>
    </message>
    <message>
        <source>Live results at http://%1:%2/</source>
        <translation>Résultats en direct sur http://%1:%2/</translation>
    </message>
    <message>
        <source>Live results: no valid web port</source>
        <translation>Résultats en direct : pas de port web valide</translation>
    </message>
    <message>
        <source>Live results: port %1 cannot be used (%2); trying again</source>
        <translation>Résultats en direct : le port %1 ne peut pas être utilisé (%2) ; nouvel essai</translation>
    </message>
    <message>
        <source>On course:</source>
        <translation>En piste :</translation>
    </message>
    <message>
        <source>Phase 1 Points</source>
        <translation>Phase 1 points</translation>
    </message>
    <message>
        <source>Phase 1 Time</source>
        <translation>Phase 1 temps</translation>
    </message>
    <message>
        <source>Port of the web server</source>
        <translation>Port du serveur web</translation>
    </message>
    <message>
        <source>Port:</source>
        <translation>Port :</translation>
    </message>
    <message>
        <source>Publish Folder:</source>
        <translation>Publication :</translation>
    </message>
    <message>
        <source>Publish folder cannot be written (%1); trying again</source>
        <translation>Le dossier de publication ne peut pas être écrit (%1) ; nouvel essai</translation>
    </message>
    <message>
        <source>Publish folder written again</source>
        <translation>Dossier de publication de nouveau écrit</translation>
    </message>
    <message>
        <source>Publish folder: %1</source>
        <translation>Dossier de publication : %1</translation>
    </message>
    <message>
        <source>Results</source>
        <translation>Résultats</translation>
    </message>
    <message>
        <source>Serves the live results page, the scoreboard overlay and the data feeds</source>
        <translation>Sert la page des résultats en direct, l'incrustation du tableau d'affichage et les flux de données</translation>
    </message>
    <message>
        <source>The folder does not exist: %1</source>
        <translation>Le dossier n'existe pas : %1</translation>
    </message>
    <message>
        <source>The results for the arena, the video and the spectators' phones</source>
        <translation>Les résultats pour la piste, la vidéo et les téléphones des spectateurs</translation>
    </message>
    <message>
        <source>Title of the class on the results pages; empty: the file name of the list</source>
        <translation>Titre de l'épreuve sur les pages de résultats ; vide : le nom du fichier de la liste</translation>
    </message>
    <message>
        <source>Updated</source>
        <translation>Mis à jour</translation>
    </message>
</context>
</TS>
