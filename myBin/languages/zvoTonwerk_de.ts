<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>MainWindow</name>
    <message>
        <source>The port is not there (any more).</source>
        <translation>Der Port ist nicht (mehr) vorhanden.</translation>
    </message>
    <message>
        <source>You have no permission to open it.</source>
        <translation>Sie haben keine Berechtigung, ihn zu öffnen.</translation>
    </message>
    <message>
        <source>The port is busy: another program has it open.</source>
        <translation>Port belegt: ein anderes Programm nutzt ihn.</translation>
    </message>
    <message>
        <source>The system says: %1.</source>
        <translation>Das System meldet: %1.</translation>
    </message>
    <message>
        <source>MainWindow</source>
        <translation>zvoTonwerk Pro</translation>
    </message>
    <message>
        <source>zvoTonwerk</source>
        <translation>zvoTonwerk</translation>
    </message>
    <message>
        <source>&amp;Diagnose</source>
        <translation>&amp;Diagnose</translation>
    </message>
    <message>
        <source>Device:</source>
        <translation>Gerät:</translation>
    </message>
    <message>
        <source>&amp;Suchen</source>
        <translation>&amp;Suchen</translation>
    </message>
    <message>
        <source>&amp;Verbinden</source>
        <translation>&amp;Verbinden</translation>
    </message>
    <message>
        <source>Artikel-Nummer:</source>
        <translation>Artikelnummer:</translation>
    </message>
    <message>
        <source>SW-&amp;Update</source>
        <translation>SW-&amp;Update</translation>
    </message>
    <message>
        <source>Software:</source>
        <translation>Software:</translation>
    </message>
    <message>
        <source>&amp;Online-Update</source>
        <translation>O&amp;nline-Update</translation>
    </message>
    <message>
        <source>Aktives Profil:</source>
        <translation>Aktives Profil:</translation>
    </message>
    <message>
        <source>&amp;Werkseinstellungen</source>
        <translation>&amp;Werkseinstellungen</translation>
    </message>
    <message>
        <source>System-Status:</source>
        <translation>System-Status:</translation>
    </message>
    <message>
        <source>CAN 1 - Daten</source>
        <translation>CAN 1 - Daten</translation>
    </message>
    <message>
        <source>CAN 2 - Daten</source>
        <translation>CAN 2 - Daten</translation>
    </message>
    <message>
        <source>ESM</source>
        <translation>ESM</translation>
    </message>
    <message>
        <source>Motordrehzahl</source>
        <translation>Motordrehzahl</translation>
    </message>
    <message>
        <source>Gaspedalstellung</source>
        <translation>Gaspedalstellung</translation>
    </message>
    <message>
        <source>Fahrzeug-Geschwindigkeit</source>
        <translation>Geschwindigkeit</translation>
    </message>
    <message>
        <source>Fahrprofil-Info</source>
        <translation>Fahrprofil-Info</translation>
    </message>
    <message>
        <source>Tempomat-Info</source>
        <translation>Tempomat-Info</translation>
    </message>
    <message>
        <source>Fahrzeug:</source>
        <translation>Fahrzeug:</translation>
    </message>
    <message>
        <source>Fahrzeug manuell einstellen. Achtung: Sobald das Fahrzeug automatisch erkannt wird, wird dieser Wert im Modul überschrieben.</source>
        <translation>Fahrzeug manuell einstellen. Achtung: Sobald das Fahrzeug automatisch erkannt wird, wird dieser Wert im Modul überschrieben.</translation>
    </message>
    <message>
        <source>&amp;Fahrzeug Speichern</source>
        <translation>&amp;Fahrzeug speichern</translation>
    </message>
    <message>
        <source>&amp;ESM Speichern</source>
        <translation>&amp;ESM speichern</translation>
    </message>
    <message>
        <source>Komfort Profilselektor</source>
        <translation>Komfort-Profilselektor</translation>
    </message>
    <message>
        <source>Driveselect ignorieren</source>
        <translation>Driveselect ignorieren</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Nur für &lt;span style=&quot; font-weight:600;&quot;&gt;A6 4G, A7 4G, SQ5,SQ7&lt;/span&gt; - bei allen anderen Fahrzeugen hat diese Einstellung keinen Einfluss.&lt;/p&gt;&lt;p&gt;Falls kein Driveselect verbaut ist, muss diese Option aktiviert werden, ansonsten funktioniert das System nicht.&lt;/p&gt;&lt;p&gt;&lt;br/&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Nur für &lt;span style=&quot; font-weight:600;&quot;&gt;A6 4G, A7 4G, SQ5,SQ7&lt;/span&gt; - bei allen anderen Fahrzeugen hat diese Einstellung keinen Einfluss.&lt;/p&gt;&lt;p&gt;Falls kein Driveselect verbaut ist, muss diese Option aktiviert werden, ansonsten funktioniert das System nicht.&lt;/p&gt;&lt;p&gt;&lt;br/&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Tempomathebel</source>
        <translation>Tempomathebel</translation>
    </message>
    <message>
        <source>Selekt&amp;or Speichern</source>
        <translation>Se&amp;lektor speichern</translation>
    </message>
    <message>
        <source>&amp;Programm</source>
        <translation>&amp;Programm</translation>
    </message>
    <message>
        <source>&amp;Sprache</source>
        <translation>&amp;Sprache</translation>
    </message>
    <message>
        <source>&amp;Beenden</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>Applikation beenden</source>
        <translation>Applikation beenden</translation>
    </message>
    <message>
        <source>Alt+X</source>
        <translation>Alt+X</translation>
    </message>
    <message>
        <source>Inf&amp;o</source>
        <translation>Inf&amp;o</translation>
    </message>
    <message>
        <source>A&amp;bout</source>
        <translation>Ü&amp;ber</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Über</translation>
    </message>
    <message>
        <source>F1</source>
        <translation>F1</translation>
    </message>
    <message>
        <source>Nach Update suchen</source>
        <translation>Nach Update suchen</translation>
    </message>
    <message>
        <source>Sprache umgestellt zu %1</source>
        <translation>Sprache: %1</translation>
    </message>
    <message>
        <source>&lt;p&gt;Are you sure that you want to load the factory defaults of profile %1?&lt;/p&gt;The profile stored in the module is overwritten; the page then shows the defaults.</source>
        <translation>&lt;p&gt;Sollen die Werkseinstellungen von Profil %1 wirklich geladen werden?&lt;/p&gt;Das im Modul gespeicherte Profil wird überschrieben; die Seite zeigt danach die Werkseinstellungen.</translation>
    </message>
    <message>
        <source>The drive mode that selects this profile. Each mode can select one profile only.</source>
        <translation>Der Fahrmodus, der dieses Profil wählt. Jeder Fahrmodus kann nur ein Profil wählen.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; already selects %2: each drive mode can select one profile only.</source>
        <translation>„%1“ wählt schon %2: Jeder Fahrmodus kann nur ein Profil wählen.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; now selects %2, so %3 is unassigned again: each drive mode can select one profile only.</source>
        <translation>„%1“ wählt jetzt %2, daher ist %3 wieder keinem Fahrmodus zugeordnet: Jeder Fahrmodus kann nur ein Profil wählen.</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>How a profile is edited</source>
        <translation>Wie ein Profil bearbeitet wird</translation>
    </message>
    <message>
        <source>Help: editing a profile</source>
        <translation>Hilfe: Ein Profil bearbeiten</translation>
    </message>
    <message>
        <source>Neustart erforderlich!</source>
        <translation>Neustart erforderlich!</translation>
    </message>
    <message>
        <source>&amp;Ok</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>&lt;p&gt;&lt;center&gt;&lt;b&gt;zvoTonwerk v %1.%2.%3.0&lt;/b&gt;&lt;/center&gt;&lt;/p&gt;</source>
        <translation>&lt;p&gt;&lt;center&gt;&lt;b&gt;zvoTonwerk v %1.%2.%3.0&lt;/b&gt;&lt;/center&gt;&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;p&gt;Konfigurationsprogramm für das Tonwerk Soundmodul: Fahrzeug, ESM und Fahrprofile einstellen, Kennfelder bearbeiten und die Modul-Software aktuell halten.&lt;/p&gt;&lt;p&gt;© Zelvano&lt;/p&gt;</source>
        <translation>&lt;p&gt;Konfigurationsprogramm für das Tonwerk Soundmodul: Fahrzeug, ESM und Fahrprofile einstellen, Kennfelder bearbeiten und die Modul-Software aktuell halten.&lt;/p&gt;&lt;p&gt;© Zelvano&lt;/p&gt;</translation>
    </message>
    <message>
        <source>Tonwerk Pro</source>
        <translation>Tonwerk Pro</translation>
    </message>
    <message>
        <source>%1 [%2]</source>
        <translation>%1 [%2]</translation>
    </message>
    <message>
        <source>Module is in updatemode</source>
        <translation>Modul in Updatemodus gefunden</translation>
    </message>
    <message>
        <source>&lt;p&gt;Module is in update-mode.&lt;br&gt;In order to exit from this mode, please follow these instructions:&lt;/p&gt;&lt;ul&gt;&lt;li&gt;&lt;p&gt;Copy valid firmware to usb drive&lt;/p&gt;&lt;/li&gt;&lt;li&gt;or remove power from module. For this, remove USB cable AND turn off ignition&lt;/li&gt;&lt;/ul&gt;In order to use this application you always need to turn on ignition first and &lt;b&gt;then&lt;/b&gt; connect by USB. Otherwise the module will always start in Updatemode.</source>
        <translation>&lt;p&gt;Modul befindet sich im Update-Modus.&lt;br&gt;Um den Update-Modus zu beenden, bitte folgendermaßen vorgehen:&lt;/p&gt;&lt;ul&gt;&lt;li&gt;&lt;p&gt;Entweder eine gültige Updatedatei auf das USB-Laufwerk kopieren&lt;/p&gt;&lt;/li&gt;&lt;li&gt;oder das Modul vollständig stromlos machen, d.h. USB-Kabel abziehen und auch die Zündung ausschalten&lt;/li&gt;&lt;/ul&gt;Beachten Sie bitte, dass zuerst die Zündung eingeschaltet und &lt;b&gt;dann&lt;/b&gt; das Modul per USB verbunden werden muss, ansonsten wird das Modul im Updatemodus gestartet.</translation>
    </message>
    <message>
        <source>Verbunden!</source>
        <translation>Verbunden!</translation>
    </message>
    <message>
        <source>Verbindung beendet!</source>
        <translation>Verbindung beendet!</translation>
    </message>
    <message>
        <source>Verbindung zu %1 fehlgeschlagen!</source>
        <translation>Verbindung zu %1 fehlgeschlagen!</translation>
    </message>
    <message>
        <source>Kein Gerät gefunden</source>
        <translation>Kein Gerät gefunden</translation>
    </message>
    <message>
        <source>Kommunikationsfehler %1</source>
        <translation>Kommunikationsfehler %1</translation>
    </message>
    <message>
        <source>&amp;Verbindung trennen</source>
        <translation>&amp;Verbindung trennen</translation>
    </message>
    <message>
        <source>Werkseinstellungen</source>
        <translation>Werkseinstellungen</translation>
    </message>
    <message>
        <source>&lt;p&gt;Sind Sie sicher, dass die Werkseinstellungen geladen werden sollen ?&lt;/p&gt;
Alle Einstellungen inkl. Kennfelder werden zurückgesetzt!</source>
        <translation>&lt;p&gt;Sind Sie sicher, dass die Werkseinstellungen geladen werden sollen ?&lt;/p&gt;
Alle Einstellungen inkl. Kennfelder werden zurückgesetzt!</translation>
    </message>
    <message>
        <source>&amp;Ja</source>
        <translation>&amp;Ja</translation>
    </message>
    <message>
        <source>&amp;Nein</source>
        <translation>&amp;Nein</translation>
    </message>
    <message>
        <source>Funktion abgebrochen</source>
        <translation>Funktion abgebrochen</translation>
    </message>
    <message>
        <source>Software update</source>
        <translation>Software-Update</translation>
    </message>
    <message>
        <source>Are you sure that you want to enter Updatemode ? You need to have a valid firmware.</source>
        <translation>Sind Sie sicher, dass das Modul in den Update-Modus versetzt werden soll ?&lt;br&gt;Hierfür muss Ihnen eine gültige Update-Datei vorliegen.</translation>
    </message>
    <message>
        <source>The module was removed.</source>
        <translation>Das Modul wurde entfernt.</translation>
    </message>
    <message>
        <source>&amp;Backups...</source>
        <translation>S&amp;icherungen...</translation>
    </message>
    <message>
        <source>The module restarts: waiting for it to come back...</source>
        <translation>Das Modul startet neu: warte, bis es wieder da ist...</translation>
    </message>
    <message>
        <source>The module restarted and is connected again (%1).</source>
        <translation>Das Modul wurde neu gestartet und ist wieder verbunden (%1).</translation>
    </message>
    <message numerus="yes">
        <source>The module did not come back within %n second(s) after its restart.
Please check the USB cable and the ignition, then search for the module and connect.</source>
        <translation>
            <numerusform>Das Modul ist nach seinem Neustart nicht innerhalb von %n Sekunde zurückgekehrt.
Bitte prüfen Sie das USB-Kabel und die Zündung, suchen Sie dann das Modul und verbinden Sie sich.</numerusform>
            <numerusform>Das Modul ist nach seinem Neustart nicht innerhalb von %n Sekunden zurückgekehrt.
Bitte prüfen Sie das USB-Kabel und die Zündung, suchen Sie dann das Modul und verbinden Sie sich.</numerusform>
        </translation>
    </message>
    <message>
        <source>The module did not come back.</source>
        <translation>Das Modul ist nicht zurückgekehrt.</translation>
    </message>
    <message>
        <source>%1 of %2 bytes</source>
        <translation>%1 von %2 Bytes</translation>
    </message>
    <message>
        <source>%1 bytes</source>
        <translation>%1 Bytes</translation>
    </message>
    <message>
        <source>The settings could not be read and were set aside as %1; the defaults apply.</source>
        <translation>Die Einstellungen waren nicht lesbar und wurden als %1 beiseitegelegt; es gelten die Voreinstellungen.</translation>
    </message>
    <message>
        <source>The settings in %1 could not be read; the defaults apply and nothing is written there.</source>
        <translation>Die Einstellungen in %1 waren nicht lesbar; es gelten die Voreinstellungen, und dort wird nichts geschrieben.</translation>
    </message>
    <message>
        <source>No permission to open %1: it belongs to the group &quot;%2&quot;. Join the group with &quot;sudo usermod -aG %2 $USER&quot;, then log out and in again.</source>
        <translation>Keine Berechtigung, %1 zu öffnen: Die Schnittstelle gehört der Gruppe „%2“. Treten Sie der Gruppe mit „sudo usermod -aG %2 $USER“ bei und melden Sie sich danach ab und wieder an.</translation>
    </message>
    <message>
        <source>Up to date</source>
        <translation>Aktuell</translation>
    </message>
    <message>
        <source>The module already runs the software version the update service offers, or a newer one.</source>
        <translation>Das Modul hat bereits die Software-Version, die der Update-Dienst anbietet, oder eine neuere.</translation>
    </message>
    <message>
        <source>Choose the firmware for the module</source>
        <translation>Firmware für das Modul wählen</translation>
    </message>
    <message>
        <source>Firmware (*.zvo *.qlx *.bin);;All files (*)</source>
        <translation>Firmware (*.zvo *.qlx *.bin);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Online-Update</source>
        <translation>Online-Update</translation>
    </message>
    <message>
        <source>&lt;p&gt;Install the software %1 → %2 on the module?&lt;/p&gt;&lt;p&gt;The profiles read from the module are backed up first. The module then restarts as its update drive, takes the new software and restarts again; do not disconnect it until the update has ended.&lt;/p&gt;</source>
        <translation>&lt;p&gt;Software %1 → %2 auf dem Modul installieren?&lt;/p&gt;&lt;p&gt;Die vom Modul gelesenen Profile werden vorher gesichert. Das Modul startet dann als Update-Laufwerk neu, übernimmt die neue Software und startet erneut; trennen Sie es nicht, bevor das Update beendet ist.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&amp;Install</source>
        <translation>&amp;Installieren</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Abbrechen</translation>
    </message>
    <message>
        <source>&lt;p&gt;The module takes the firmware only as &quot;%1&quot; in the root of its drive; a file of another name is ignored.&lt;/p&gt;</source>
        <translation>&lt;p&gt;Das Modul übernimmt die Firmware nur als „%1“ im Hauptverzeichnis seines Laufwerks; eine Datei mit anderem Namen wird ignoriert.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>Print / PDF…</source>
        <translation>Drucken / PDF…</translation>
    </message>
    <message>
        <source>Tonwerk %1: set-up</source>
        <translation>Tonwerk %1: Einstellungen</translation>
    </message>
    <message>
        <source>Profile %1</source>
        <translation>Profil %1</translation>
    </message>
    <message>
        <source>There is no profile to print: connect a module or open a profile file.</source>
        <translation>Es gibt kein Profil zu drucken: Bitte ein Modul verbinden oder eine Profildatei öffnen.</translation>
    </message>
    <message>
        <source>Print / PDF</source>
        <translation>Drucken / PDF</translation>
    </message>
    <message>
        <source>The set-up sheet of %1: as a PDF file or printed?</source>
        <translation>Das Einstellblatt von %1: als PDF-Datei oder gedruckt?</translation>
    </message>
    <message>
        <source>&amp;PDF file…</source>
        <translation>&amp;PDF-Datei…</translation>
    </message>
    <message>
        <source>P&amp;rint…</source>
        <translation>D&amp;rucken…</translation>
    </message>
    <message>
        <source>Set-up sheet written to %1</source>
        <translation>Einstellblatt geschrieben: %1</translation>
    </message>
    <message>
        <source>A firmware update of module %1 is running. Another module can be connected once it has ended.</source>
        <translation>Ein Firmware-Update von Modul %1 läuft. Ein anderes Modul kann verbunden werden, sobald es beendet ist.</translation>
    </message>
    <message>
        <source>The shared settings in %1 cannot be read; they were left as they are and are not used.</source>
        <translation>Die gemeinsamen Einstellungen in %1 können nicht gelesen werden; sie bleiben, wie sie sind, und werden nicht verwendet.</translation>
    </message>
    <message>
        <source>From the file %1</source>
        <translation>Aus der Datei %1</translation>
    </message>
    <message>
        <source>Not connected: as shown on the page, not read from the module now.</source>
        <translation>Nicht verbunden: wie auf der Seite gezeigt, nicht jetzt aus dem Modul gelesen.</translation>
    </message>
    <message>
        <source>Not stored on the module: this page differs from what the module holds (changed or only tested).</source>
        <translation>Nicht im Modul gespeichert: diese Seite weicht von dem ab, was das Modul hat (geändert oder nur getestet).</translation>
    </message>
</context>
<context>
    <name>zvoRemoteMessage</name>
    <message>
        <source>Datatransfer to ECU</source>
        <translation>Datentransfer zum Steuergerät</translation>
    </message>
    <message>
        <source>All settings were stored temporarily.</source>
        <translation>Einstellungen wurden im Steuergerät temporär abgelegt.</translation>
    </message>
    <message>
        <source>All settings were stored permanently.</source>
        <translation>Einstellungen wurden im Steuergerät permanent gespeichert.</translation>
    </message>
    <message>
        <source>Profilesettings stored temporarily in ECU.</source>
        <translation>Profileinstellungen wurden im Steuergerät temporär abgelegt.</translation>
    </message>
    <message>
        <source>Factory Defaults</source>
        <translation>Werkseinstellungen</translation>
    </message>
    <message>
        <source>Factory defaults loaded.</source>
        <translation>Werkseinstellungen wurden zurückgesetzt.</translation>
    </message>
    <message>
        <source>Error on transfer! Errorcode:</source>
        <translation>Übertragungsfehler! Fehlercode:</translation>
    </message>
    <message>
        <source>&lt;p&gt;&lt;center&gt;&lt;b&gt;Incompatible ECU Software&lt;/b&gt;&lt;/center&gt;&lt;/p&gt;&lt;p&gt;In order to use this application a newer software needs to be installed on the Zelvano ECU..&lt;/p&gt;&lt;p&gt;Current Software: &lt;b&gt;%1.%2&lt;/b&gt;&lt;br/&gt;Required Software: &lt;b&gt;%3.%4&lt;/b&gt;&lt;/p&gt;&lt;p&gt;Updates are only available under this URL:&lt;/p&gt;</source>
        <translation>&lt;p&gt;&lt;center&gt;&lt;b&gt;Steuergerätesoftware inkompatibel&lt;/b&gt;&lt;/center&gt;&lt;/p&gt;&lt;p&gt;Um dieses Konfigurationstool verwenden zu können, muss ein Software-Update auf dem Zelvano-Steuergerät durchgeführt werden.&lt;/p&gt;&lt;p&gt;Aktuelle Software: &lt;b&gt;%1.%2&lt;/b&gt;&lt;br/&gt;Benötigte Software: &lt;b&gt;%3.%4&lt;/b&gt;&lt;/p&gt;&lt;p&gt;Updates erhalten Sie ausschließlich unter&lt;/p&gt;</translation>
    </message>
    <message>
        <source>Start &amp;Onlineupdate</source>
        <translation>&amp;Onlineupdate starten</translation>
    </message>
    <message>
        <source>Activate &amp;Updatemode</source>
        <translation>&amp;Updatemodus starten</translation>
    </message>
    <message>
        <source>&lt;p&gt;&lt;center&gt;&lt;b&gt;Application too old&lt;/b&gt;&lt;/center&gt;&lt;/p&gt;&lt;p&gt;A newer version of this application is required in order to be able to connect to this ECU.&lt;/p&gt;&lt;p&gt;Current Software: &lt;b&gt;%1.%2.%3&lt;/b&gt;&lt;br/&gt;Required Software: &lt;b&gt;%4.%5.%6&lt;/b&gt;&lt;/p&gt;&lt;p&gt;Updates are only available under this URL:&lt;/p&gt;</source>
        <translation>&lt;p&gt;&lt;center&gt;&lt;b&gt;Konfigurationstool zu alt&lt;/b&gt;&lt;/center&gt;&lt;/p&gt;&lt;p&gt;Es wird eine neuere Version dieses Programms benötigt, damit dieses Steuergerät konfiguriert werden kann.&lt;/p&gt;&lt;p&gt;Aktuelle Software: &lt;b&gt;%1.%2.%3&lt;/b&gt;&lt;br/&gt;Benötigte Software: &lt;b&gt;%4.%5.%6&lt;/b&gt;&lt;/p&gt;&lt;p&gt;Updates erhalten Sie ausschließlich unter&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;font color=red&gt;%1&lt;/font&gt; - Modul passiv!</source>
        <translation>&lt;font color=red&gt;%1&lt;/font&gt; - Modul passiv!</translation>
    </message>
    <message>
        <source>No car detected!</source>
        <translation>Kein Fahrzeug erkannt!</translation>
    </message>
    <message>
        <source>Connections ok</source>
        <translation>Anschlüsse in Ordnung</translation>
    </message>
    <message>
        <source>Please check connection to CAN 1&lt;br&gt;</source>
        <translation>Bitte Anschluss CAN 1 prüfen&lt;br&gt;</translation>
    </message>
    <message>
        <source>Please check connection to CAN 2&lt;br&gt;</source>
        <translation>Bitte Anschluss CAN 2 prüfen&lt;br&gt;</translation>
    </message>
    <message>
        <source>Please check connection to ESM&lt;br&gt;</source>
        <translation>Bitte Anschluss ESM prüfen&lt;br&gt;</translation>
    </message>
    <message>
        <source>Online: </source>
        <translation>Online: </translation>
    </message>
    <message>
        <source>Module: %1</source>
        <translation>Modul: %1</translation>
    </message>
    <message>
        <source>Selektor</source>
        <translation>Selektor</translation>
    </message>
    <message>
        <source>Passive</source>
        <translation>Passiv</translation>
    </message>
    <message>
        <source>Map %1</source>
        <translation>Map %1</translation>
    </message>
    <message>
        <source>%1 u/min</source>
        <translation>%1 u/min</translation>
    </message>
    <message>
        <source>Profildaten exportieren</source>
        <translation>Profildaten exportieren</translation>
    </message>
    <message>
        <source>Profildaten importieren</source>
        <translation>Profildaten importieren</translation>
    </message>
    <message>
        <source>Profil %1 exportiert</source>
        <translation>Profil %1 exportiert</translation>
    </message>
    <message>
        <source>Profil %1 importiert</source>
        <translation>Profil %1 importiert</translation>
    </message>
    <message>
        <source>Fehler beim schreiben von %1:
%2.</source>
        <translation>Fehler beim Schreiben von %1:
%2.</translation>
    </message>
    <message>
        <source>Fehler beim lesen von %1:
%2.</source>
        <translation>Fehler beim Lesen von %1:
%2.</translation>
    </message>
    <message>
        <source>Fehlerhafte oder inkompatible Datei!</source>
        <translation>Fehlerhafte oder inkompatible Datei!</translation>
    </message>
    <message>
        <source>&amp;stream</source>
        <translation>&amp;Mitschnitt</translation>
    </message>
    <message>
        <source>&amp;Clear</source>
        <translation>&amp;Leeren</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>Da&amp;tei…</translation>
    </message>
    <message>
        <source>Daten export</source>
        <translation>Daten exportieren</translation>
    </message>
    <message>
        <source>-- Bitte Fahrzeug wählen --</source>
        <translation>-- Bitte Fahrzeug wählen --</translation>
    </message>
    <message>
        <source>logfile</source>
        <translation>Mitschnittdatei</translation>
    </message>
    <message>
        <source>Fehler beim schreiben von %1:
%2.</source>
        <comment>stream file</comment>
        <translation>Fehler beim Schreiben von %1:
%2.</translation>
    </message>
    <message>
        <source>Aktiv</source>
        <translation>Aktiv</translation>
    </message>
    <message>
        <source>Profil aktivieren / deaktivieren</source>
        <translation>Profil aktivieren / deaktivieren</translation>
    </message>
    <message>
        <source>PowerStart-1</source>
        <translation>PowerStart-1</translation>
    </message>
    <message>
        <source>PowerStart-2</source>
        <translation>PowerStart-2</translation>
    </message>
    <message>
        <source>Powerstart</source>
        <translation>Powerstart</translation>
    </message>
    <message>
        <source>Nur bei A6 4G, A7 4G, Q5 8R: Motor dreht beim Starten hoch, wenn unter Fahrprofilauswahl Motor auf dynamik gestellt ist</source>
        <translation>Nur bei A6 4G, A7 4G, Q5 8R: Der Motor dreht beim Starten hoch, wenn in der Fahrprofilauswahl der Motor auf Dynamik gestellt ist.</translation>
    </message>
    <message>
        <source>Bei allen anderen Fahrzeugen: Motor dreht beim Starten hoch. Diese Einstellung hat Vorrang zu PowerStart-1.</source>
        <translation>Bei allen anderen Fahrzeugen: Motor dreht beim Starten hoch. Diese Einstellung hat Vorrang zu PowerStart-1.</translation>
    </message>
    <message>
        <source>Unrunder Leerlauf</source>
        <translation>Unrunder Leerlauf</translation>
    </message>
    <message>
        <source>Im eingestellten Bereich schwankt die Drehzahl maximal um die Y-Amplitude. So wird ein unrunder Motorlauf simuliert.</source>
        <translation>Im eingestellten Bereich schwankt die Drehzahl maximal um die Y-Amplitude. So wird ein unrunder Motorlauf simuliert.</translation>
    </message>
    <message>
        <source>&amp;Test</source>
        <translation>&amp;Test</translation>
    </message>
    <message>
        <source>Daten werden temporär ins Modul geladen - Nach Zündungswechsel sind die Einstellungen weg.</source>
        <translation>Daten werden temporär ins Modul geladen - Nach Zündungswechsel sind die Einstellungen weg.</translation>
    </message>
    <message>
        <source>&amp;Sichern</source>
        <translation>&amp;Sichern</translation>
    </message>
    <message>
        <source>Daten werden permanent ins Modul geladen. Die alten Einstellungen werden überschrieben.</source>
        <translation>Daten werden permanent ins Modul geladen. Die alten Einstellungen werden überschrieben.</translation>
    </message>
    <message>
        <source>&amp;Laden</source>
        <translation>&amp;Laden</translation>
    </message>
    <message>
        <source>Daten aus dem Modul laden</source>
        <translation>Daten aus dem Modul laden</translation>
    </message>
    <message>
        <source>&amp;Werkseinstellung Laden</source>
        <translation>&amp;Werkseinstellung laden</translation>
    </message>
    <message>
        <source>Werkseinstellungen für dieses Profil laden. Achtung: Die Werte müssen gespeichert werden, sofern diese permanent wiederhergestellt werden sollen.</source>
        <translation>Werkseinstellungen für dieses Profil laden. Achtung: Die Werte müssen gespeichert werden, sofern diese permanent wiederhergestellt werden sollen.</translation>
    </message>
    <message>
        <source>Datei &amp;Import</source>
        <translation>Datei &amp;Import</translation>
    </message>
    <message>
        <source>Profileinstellungen aus Datei importieren.</source>
        <translation>Profileinstellungen aus Datei importieren.</translation>
    </message>
    <message>
        <source>Datei &amp;Export</source>
        <translation>Datei &amp;Export</translation>
    </message>
    <message>
        <source>Profileinstellungen in Datei speichern.</source>
        <translation>Profileinstellungen in Datei speichern.</translation>
    </message>
    <message>
        <source>U/min Translation</source>
        <translation>U/min Translation</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>Lautstärke</translation>
    </message>
    <message>
        <source>Spreizung (unrunder Leerlauf)</source>
        <translation>Spreizung (unrunder Leerlauf)</translation>
    </message>
    <message>
        <source>Lastschwankung</source>
        <translation>Lastschwankung</translation>
    </message>
    <message>
        <source>Lastschwankungen</source>
        <translation>Lastschwankungen</translation>
    </message>
    <message>
        <source>Speed dependent volume adjustment</source>
        <translation>Geschwindigkeitsabhängige Lautstärkenanpassung</translation>
    </message>
    <message>
        <source>GALA</source>
        <translation>GALA</translation>
    </message>
    <message>
        <source>Throttle dependent volume adjustment</source>
        <translation>Gaspedalabhängige Lautstärkenanpassung</translation>
    </message>
    <message>
        <source>Throttle</source>
        <translation>Gaspedal</translation>
    </message>
    <message>
        <source>Engine Roar Map</source>
        <translation>Kennfeld für Motorbrüllen</translation>
    </message>
    <message>
        <source>Virtual throttle. Please turn on only Ignition!</source>
        <translation>Virtuelles Gaspedal. Bitte zum Testen nur die Zündung einschalten!</translation>
    </message>
    <message>
        <source>Test-Dreh&amp;zahl:</source>
        <translation>Test-Dreh&amp;zahl:</translation>
    </message>
    <message>
        <source>Engine speed (rpm)</source>
        <translation>Motordrehzahl (U/min)</translation>
    </message>
    <message>
        <source>Output (rpm)</source>
        <translation>Ausgabe (U/min)</translation>
    </message>
    <message>
        <source>Volume (%)</source>
        <translation>Lautstärke (%)</translation>
    </message>
    <message>
        <source>Spread (rpm)</source>
        <translation>Spreizung (U/min)</translation>
    </message>
    <message>
        <source>Fluctuation (%)</source>
        <translation>Schwankung (%)</translation>
    </message>
    <message>
        <source>Vehicle speed (km/h)</source>
        <translation>Fahrzeuggeschwindigkeit (km/h)</translation>
    </message>
    <message>
        <source>Throttle position (%)</source>
        <translation>Gaspedalstellung (%)</translation>
    </message>
    <message>
        <source>Time (ms)</source>
        <translation>Zeit (ms)</translation>
    </message>
    <message>
        <source>Speed (rpm)</source>
        <translation>Drehzahl (U/min)</translation>
    </message>
    <message>
        <source>&lt;p&gt;&lt;center&gt;Volume map&lt;/center&gt;&lt;/p&gt;&lt;p&gt;Try not to use the &lt;font color=red&gt;&lt;b&gt;red&lt;/b&gt;&lt;/font&gt; marked area . If you still want to use it, the volume will be dropped if the engine RPM lasts more than &lt;font color=red&gt;&lt;b&gt;30&lt;/b&gt;&lt;/font&gt; seconds in this area.. This limitation is &lt;font color=red&gt;&lt;b&gt;required&lt;/b&gt;&lt;/font&gt; otherwise the external noise generator will be damaged.&lt;/p&gt;&lt;p&gt;In order to use this area, set a new spot outside the area and move it into the area.&lt;/p&gt;&lt;p&gt;Left mousebutton: Creates a new spot&lt;br/&gt;Right mousebutton:  Removes existing spot close to the mouse pointer&lt;/p&gt;</source>
        <translation>&lt;p&gt;&lt;center&gt;Kennfeld für die Lautstärke&lt;/center&gt;&lt;/p&gt;&lt;p&gt;Der &lt;font color=red&gt;&lt;b&gt;rot&lt;/b&gt;&lt;/font&gt; schraffierte Bereich sollte nach Möglichkeit nicht genutzt werden. Es erfolgt eine Absenkung der Lautstärke, wenn die Motordrehzahl länger als &lt;font color=red&gt;&lt;b&gt;30&lt;/b&gt;&lt;/font&gt; Sekunden in dem Bereich ist. Diese Absenkung ist &lt;font color=red&gt;&lt;b&gt;notwendig&lt;/b&gt;&lt;/font&gt;, ansonsten wird der Außengeräuscherzeuger beschädigt.&lt;/p&gt;&lt;p&gt;Um diesen Bereich zu nutzen, müssen die Punkte außerhalb der markierten Fläche erstellt und dann entsprechend platziert werden.&lt;/p&gt;&lt;p&gt;Linke Maustaste: Erstellt einen neuen Knotenpunkt&lt;br/&gt;Rechte Maustaste: Entfernt den Knotenpunkt im Bereich des Mauszeigers&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;p&gt;This map adjust the overall volume of the module as a function of the vehicle speed.&lt;/p&gt;&lt;p&gt;Warning: This is only supported on vehicles where the speed signal is detected.&lt;/p&gt;&lt;p&gt;If this signal is not supported by your vehicle, please contact us by email: &lt;b&gt;</source>
        <translation>&lt;p&gt;Dieses Kennfeld steuert die Gesamtlautstärke des Moduls in Abhängigkeit von der Fahrzeuggeschwindigkeit.&lt;/p&gt;&lt;p&gt;Achtung: Wird nur bei Fahrzeugen unterstützt, bei denen das Geschwindigkeitssignal erkannt ist.&lt;/p&gt;&lt;p&gt;Sollte dieses Signal bei Ihrem Fahrzeug nicht unterstützt sein, so kontaktieren Sie uns per E-Mail: &lt;b&gt;</translation>
    </message>
    <message>
        <source>&lt;p&gt;This map adjust the overall volume of the module as a function of the throttle position.&lt;/p&gt;&lt;p&gt;Warning: This is only supported on vehicles where the throttle signal is detected.&lt;/p&gt;&lt;p&gt;If this signal is not supported by your vehicle, please contact us by email: &lt;b&gt;</source>
        <translation>&lt;p&gt;Dieses Kennfeld steuert die Gesamtlautstärke des Moduls in Abhängigkeit von der Gaspedalstellung.&lt;/p&gt;&lt;p&gt;Achtung: Wird nur bei Fahrzeugen unterstützt, bei denen die Gaspedalstellung erkannt ist.&lt;/p&gt;&lt;p&gt;Sollte dieses Signal bei Ihrem Fahrzeug nicht unterstützt sein, so kontaktieren Sie uns per E-Mail: &lt;b&gt;</translation>
    </message>
    <message>
        <source>&lt;p&gt;This map defines the power start behaviour.&lt;/p&gt;&lt;p&gt;Make sure that powerstart 1 or 2 are enabled. If the car has a delay on ignition line, one should move the map to a later point in order to get proper roar sound. Time is defined in milliseconds&lt;/p&gt;</source>
        <translation>&lt;p&gt;Dieses Kennfeld steuert das Motorbrüllen.&lt;/p&gt;&lt;p&gt;Hierzu muss Powerstart-1 oder -2 aktiviert sein. Wenn das Brüllen des Motors beim Starten verzögert kommt, muss das Kennfeld entsprechend nach rechts verschoben werden. Die Zeitangabe ist in Millisekunden.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>looking for %1</source>
        <translation>Suche nach %1</translation>
    </message>
    <message>
        <source>Using 68924 as update</source>
        <translation>Verwende 68924 als Update</translation>
    </message>
    <message>
        <source>Using 61795 as update</source>
        <translation>Verwende 61795 als Update</translation>
    </message>
    <message>
        <source>No updatefile found. Please contact Zelvano support</source>
        <translation>Keine Updatedatei gefunden. Bitte kontaktieren Sie den Zelvano-Support</translation>
    </message>
    <message>
        <source>Download failed %1</source>
        <translation>Download fehlgeschlagen %1</translation>
    </message>
    <message>
        <source>Download finished</source>
        <translation>Download abgeschlossen</translation>
    </message>
    <message>
        <source>Waiting for Bootloader</source>
        <translation>Warte auf den Bootloader</translation>
    </message>
    <message>
        <source>trying to download firmware...</source>
        <translation>Firmware wird heruntergeladen...</translation>
    </message>
    <message>
        <source>Trying to remove old Firmware [..%1]</source>
        <translation>Versuche, die alte Firmware zu entfernen [..%1]</translation>
    </message>
    <message>
        <source>Old Firmware removed [..%1]</source>
        <translation>Alte Firmware entfernt [..%1]</translation>
    </message>
    <message>
        <source>New Firmware saved. Trying Reboot.</source>
        <translation>Neue Firmware gespeichert. Versuche Neustart.</translation>
    </message>
    <message>
        <source>New Firmware cannot be saved!</source>
        <translation>Neue Firmware kann nicht gespeichert werden!</translation>
    </message>
    <message>
        <source>Update successfull. Done.</source>
        <translation>Update erfolgreich. Fertig.</translation>
    </message>
    <message>
        <source>Reboot failed. Please contact Zelvano Support.</source>
        <translation>Neustart fehlgeschlagen. Bitte kontaktieren Sie den Zelvano-Support.</translation>
    </message>
    <message>
        <source>No acknowledgement from the module: message for object 0x%1 given up, link reset.</source>
        <translation>Keine Bestätigung vom Modul: Nachricht für Objekt 0x%1 verworfen, Verbindung zurückgesetzt.</translation>
    </message>
    <message>
        <source>The setting may not have reached the module. Please check the cable and try again.</source>
        <translation>Die Einstellung hat das Modul möglicherweise nicht erreicht. Bitte prüfen Sie das Kabel und versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>The profiles could not be backed up: %1</source>
        <translation>Die Profile konnten nicht gesichert werden: %1</translation>
    </message>
    <message>
        <source>Comfort profile selector</source>
        <translation>Komfort-Profilselektor</translation>
    </message>
    <message>
        <source>Cruise control stalk</source>
        <translation>Tempomathebel</translation>
    </message>
    <message>
        <source>Ignore drive select</source>
        <translation>Driveselect ignorieren</translation>
    </message>
    <message>
        <source>Object 0x%1</source>
        <translation>Objekt 0x%1</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>The profile has too many points to be sent to the module. Please remove points and try again.</source>
        <translation>Das Profil hat zu viele Punkte, um an das Modul gesendet zu werden. Bitte entfernen Sie Punkte und versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>An update is already running.</source>
        <translation>Es läuft bereits ein Update.</translation>
    </message>
    <message>
        <source>The update was cancelled: module %1, for which the firmware was downloaded, is not connected any more. Nothing was written to a module.</source>
        <translation>Das Update wurde abgebrochen: Modul %1, für das die Firmware heruntergeladen wurde, ist nicht mehr verbunden. Auf kein Modul wurde etwas geschrieben.</translation>
    </message>
</context>
<context>
    <name>onlineupdate</name>
    <message>
        <source>no certificate in PEM form</source>
        <translation>kein Zertifikat im PEM-Format</translation>
    </message>
    <message>
        <source>redirected to an address that is not allowed</source>
        <translation>umgeleitet an eine nicht zulässige Adresse</translation>
    </message>
    <message>
        <source>the file is larger than %1 bytes</source>
        <translation>die Datei ist größer als %1 Bytes</translation>
    </message>
    <message>
        <source>the file does not match its SHA-256 checksum</source>
        <translation>die Datei stimmt nicht mit ihrer SHA-256-Prüfsumme überein</translation>
    </message>
    <message>
        <source>the file is empty</source>
        <translation>die Datei ist leer</translation>
    </message>
    <message>
        <source>The module's update drive did not appear within %1 seconds. Please disconnect the module, connect it again and retry the update.</source>
        <translation>Das Update-Laufwerk des Moduls ist nicht innerhalb von %1 Sekunden erschienen. Bitte trennen Sie das Modul, schließen Sie es wieder an und wiederholen Sie das Update.</translation>
    </message>
    <message>
        <source>The old firmware file on the update drive could not be removed within %1 seconds.</source>
        <translation>Die alte Firmware-Datei auf dem Update-Laufwerk konnte nicht innerhalb von %1 Sekunden entfernt werden.</translation>
    </message>
    <message>
        <source>There is no firmware to write.</source>
        <translation>Es ist keine Firmware zum Schreiben vorhanden.</translation>
    </message>
    <message>
        <source>its certificate has expired</source>
        <translation>sein Zertifikat ist abgelaufen</translation>
    </message>
    <message>
        <source>its certificate is not valid yet</source>
        <translation>sein Zertifikat ist noch nicht gültig</translation>
    </message>
    <message>
        <source>its certificate is self-signed and not trusted</source>
        <translation>sein Zertifikat ist selbst signiert und nicht vertrauenswürdig</translation>
    </message>
    <message>
        <source>its certificate is not from a trusted authority</source>
        <translation>sein Zertifikat stammt nicht von einer vertrauenswürdigen Stelle</translation>
    </message>
    <message>
        <source>its certificate is made out to another host name</source>
        <translation>sein Zertifikat ist auf einen anderen Hostnamen ausgestellt</translation>
    </message>
    <message>
        <source>its certificate has been revoked</source>
        <translation>sein Zertifikat wurde widerrufen</translation>
    </message>
    <message>
        <source>the transfer did not end within %1 seconds</source>
        <translation>die Übertragung war nicht innerhalb von %1 Sekunden beendet</translation>
    </message>
    <message>
        <source>the server sent nothing for %1 seconds</source>
        <translation>der Server hat %1 Sekunden lang nichts gesendet</translation>
    </message>
    <message>
        <source>the update service could not be reached safely: %1</source>
        <translation>der Update-Dienst war nicht sicher erreichbar: %1</translation>
    </message>
    <message>
        <source>the download ended after %1 of %2 bytes (server status %3)</source>
        <translation>der Download endete nach %1 von %2 Bytes (Serverstatus %3)</translation>
    </message>
    <message>
        <source>the server answered %1</source>
        <translation>der Server antwortete mit %1</translation>
    </message>
    <message>
        <source>An update is already running.</source>
        <translation>Es läuft bereits ein Update.</translation>
    </message>
    <message>
        <source>no update drive is waiting for a file</source>
        <translation>kein Update-Laufwerk wartet auf eine Datei</translation>
    </message>
    <message>
        <source>it is not a regular file</source>
        <translation>sie ist keine normale Datei</translation>
    </message>
    <message>
        <source>the file is larger than the update drive (%1 bytes)</source>
        <translation>die Datei ist größer als das Update-Laufwerk (%1 Bytes)</translation>
    </message>
    <message>
        <source>The file %1 cannot be used: %2</source>
        <translation>Die Datei %1 kann nicht verwendet werden: %2</translation>
    </message>
    <message>
        <source>Copying %1 (%2 bytes) onto the update drive.</source>
        <translation>%1 (%2 Bytes) wird auf das Update-Laufwerk kopiert.</translation>
    </message>
    <message>
        <source>No firmware file was copied. The module stays in update mode: copy a firmware for it onto its update drive as &quot;%1&quot;, or remove power from the module (USB cable and ignition).</source>
        <translation>Es wurde keine Firmware-Datei kopiert. Das Modul bleibt im Update-Modus: Kopieren Sie eine Firmware für dieses Modul als „%1“ auf sein Update-Laufwerk oder trennen Sie das Modul von der Stromversorgung (USB-Kabel und Zündung).</translation>
    </message>
    <message>
        <source>The update drive of the module is ready. Choose the firmware file: it is copied onto the drive as &quot;%1&quot;.</source>
        <translation>Das Update-Laufwerk des Moduls ist bereit. Wählen Sie die Firmware-Datei: Sie wird als „%1“ auf das Laufwerk kopiert.</translation>
    </message>
    <message>
        <source>The module restarted as its update drive again without installing the firmware. Please disconnect the module, connect it again and repeat the update. If it fails again, please contact Zelvano support.</source>
        <translation>Das Modul ist erneut als Update-Laufwerk gestartet, ohne die Firmware zu installieren. Bitte trennen Sie das Modul, schließen Sie es wieder an und wiederholen Sie das Update. Schlägt es erneut fehl, wenden Sie sich bitte an den Zelvano-Support.</translation>
    </message>
    <message>
        <source>The module restarted as its update drive without installing the firmware. The firmware is written once more.</source>
        <translation>Das Modul ist als Update-Laufwerk gestartet, ohne die Firmware zu installieren. Die Firmware wird noch einmal geschrieben.</translation>
    </message>
    <message>
        <source>The module is back. Checking its software version...</source>
        <translation>Das Modul ist wieder da. Seine Software-Version wird geprüft...</translation>
    </message>
    <message>
        <source>The update did not take: the module runs software %1, not the installed %2. Please disconnect the module, connect it again and repeat the update. If it fails again, please contact Zelvano support.</source>
        <translation>Das Update wurde nicht übernommen: Das Modul läuft mit Software %1, nicht mit der installierten %2. Bitte trennen Sie das Modul, schließen Sie es wieder an und wiederholen Sie das Update. Schlägt es erneut fehl, wenden Sie sich bitte an den Zelvano-Support.</translation>
    </message>
    <message>
        <source>The module runs software %1, the same version as before the update: the chosen file was not installed. Please repeat the update with a firmware for this module, or contact Zelvano support.</source>
        <translation>Das Modul läuft mit Software %1, derselben Version wie vor dem Update: Die gewählte Datei wurde nicht installiert. Bitte wiederholen Sie das Update mit einer Firmware für dieses Modul oder wenden Sie sich an den Zelvano-Support.</translation>
    </message>
    <message>
        <source>The module runs software %1.</source>
        <translation>Das Modul läuft mit Software %1.</translation>
    </message>
    <message>
        <source>The module is back but did not name its software version within %1 seconds. Please connect to it and check the software version shown.</source>
        <translation>Das Modul ist wieder da, hat aber nicht innerhalb von %1 Sekunden seine Software-Version genannt. Bitte verbinden Sie sich mit ihm und prüfen Sie die angezeigte Software-Version.</translation>
    </message>
    <message>
        <source>%1 update drives are attached, and it cannot be told which one is this module&apos;s. Waiting until only one is left.</source>
        <translation>%1 Update-Laufwerke sind angeschlossen, und es lässt sich nicht sagen, welches zu diesem Modul gehört. Es wird gewartet, bis nur noch eines da ist.</translation>
    </message>
    <message>
        <source>no module model was given</source>
        <translation>kein Modulmodell angegeben</translation>
    </message>
    <message>
        <source>the update service's list of firmware has not been received</source>
        <translation>die Firmware-Liste des Update-Dienstes wurde nicht empfangen</translation>
    </message>
    <message>
        <source>the update service offers no firmware for module %1</source>
        <translation>der Update-Dienst bietet keine Firmware für das Modul %1 an</translation>
    </message>
    <message>
        <source>the update service names the address &quot;%1&quot; for the firmware, which is not allowed</source>
        <translation>der Update-Dienst nennt für die Firmware die Adresse „%1“, die nicht zulässig ist</translation>
    </message>
    <message>
        <source>the downloaded firmware was not installed; nothing was written to a module</source>
        <translation>die heruntergeladene Firmware wurde nicht installiert; auf kein Modul wurde etwas geschrieben</translation>
    </message>
    <message>
        <source>the update was cancelled before anything was written to the module</source>
        <translation>das Update wurde abgebrochen, bevor etwas auf das Modul geschrieben wurde</translation>
    </message>
    <message>
        <source>the update was cancelled after the firmware was written onto the module's update drive: the module installs it and restarts by itself; check its software version once it is back</source>
        <translation>das Update wurde abgebrochen, nachdem die Firmware auf das Update-Laufwerk des Moduls geschrieben war: das Modul installiert sie und startet von selbst neu; prüfen Sie seine Softwareversion, sobald es wieder da ist</translation>
    </message>
    <message>
        <source>the update was cancelled before a new firmware was written: the module may be in update mode (its update drive). Copy a firmware for it onto that drive as &quot;%1&quot;, or remove power from the module (USB cable and ignition)</source>
        <translation>das Update wurde abgebrochen, bevor eine neue Firmware geschrieben war: das Modul ist womöglich im Update-Modus (sein Update-Laufwerk). Kopieren Sie eine Firmware dafür als „%1“ auf dieses Laufwerk oder machen Sie das Modul stromlos (USB-Kabel und Zündung)</translation>
    </message>
</context>
<context>
    <name>BackupsDialog</name>
    <message>
        <source>Backups</source>
        <translation>Sicherungen</translation>
    </message>
    <message>
        <source>Before every store, factory defaults and firmware update the profiles read from the module are saved here. A restored profile fills its page only: nothing is sent to the module until you test or store it.</source>
        <translation>Vor jedem Speichern, vor Werkseinstellungen und vor einem Firmware-Update werden die vom Modul gelesenen Profile hier gesichert. Ein wiederhergestelltes Profil füllt nur seine Seite: zum Modul geht nichts, bis Sie es testen oder speichern.</translation>
    </message>
    <message>
        <source>Date and time</source>
        <translation>Datum und Uhrzeit</translation>
    </message>
    <message>
        <source>Module</source>
        <translation>Modul</translation>
    </message>
    <message>
        <source>Taken before</source>
        <translation>Angelegt vor</translation>
    </message>
    <message>
        <source>Profiles</source>
        <translation>Profile</translation>
    </message>
    <message>
        <source>&amp;Profile:</source>
        <translation>&amp;Profil:</translation>
    </message>
    <message>
        <source>into p&amp;age:</source>
        <translation>in &amp;Seite:</translation>
    </message>
    <message>
        <source>&amp;Restore</source>
        <translation>&amp;Wiederherstellen</translation>
    </message>
    <message>
        <source>a store</source>
        <translation>dem Speichern</translation>
    </message>
    <message>
        <source>module factory defaults</source>
        <translation>den Werkseinstellungen des Moduls</translation>
    </message>
    <message>
        <source>profile factory defaults</source>
        <translation>den Werkseinstellungen eines Profils</translation>
    </message>
    <message>
        <source>a firmware update</source>
        <translation>einem Firmware-Update</translation>
    </message>
    <message>
        <source>damaged</source>
        <translation>beschädigt</translation>
    </message>
    <message>
        <source>No backups yet.</source>
        <translation>Noch keine Sicherungen.</translation>
    </message>
    <message>
        <source>%1: this backup cannot be used (%2).</source>
        <translation>%1: diese Sicherung ist nicht verwendbar (%2).</translation>
    </message>
    <message>
        <source>Profile %1</source>
        <translation>Profil %1</translation>
    </message>
    <message>
        <source>Connect to the module to restore a profile into its page.</source>
        <translation>Verbinden Sie sich mit dem Modul, um ein Profil in seine Seite wiederherzustellen.</translation>
    </message>
    <message>
        <source>Back up &amp;now</source>
        <translation>&amp;Jetzt sichern</translation>
    </message>
    <message>
        <source>Backs the profiles read from the connected module up now. Such a backup is kept until you remove it.</source>
        <translation>Sichert die vom verbundenen Modul gelesenen Profile jetzt. Eine solche Sicherung bleibt, bis Sie sie entfernen.</translation>
    </message>
    <message>
        <source>nothing: taken on request</source>
        <translation>nichts: auf Wunsch angelegt</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Wiederherstellen</translation>
    </message>
    <message>
        <source>This backup was taken from another module: %1. The connected module is %2.

Restore its profile %3 into the page anyway?</source>
        <translation>Diese Sicherung stammt von einem anderen Modul: %1. Verbunden ist das Modul %2.

Ihr Profil %3 trotzdem in die Seite wiederherstellen?</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Abbrechen</translation>
    </message>
</context>
<context>
    <name>zvoEditing</name>
    <message>
        <source>Nothing was pasted: the clipboard holds %1 characters of text, points are pasted from at most %2.</source>
        <translation>Nichts wurde eingefügt: die Zwischenablage enthält %1 Zeichen Text, Punkte werden aus höchstens %2 eingefügt.</translation>
    </message>
    <message>
        <source>File changed</source>
        <translation>Datei geändert</translation>
    </message>
    <message>
        <source>%1 was changed by another program since this page read or saved it.</source>
        <translation>%1 wurde von einem anderen Programm geändert, seit diese Seite sie gelesen oder gespeichert hat.</translation>
    </message>
    <message>
        <source>Reload shows the file as it is now (the changes on this page are lost). Overwrite replaces the file with this page. Save as writes this page to another file.</source>
        <translation>Neu laden zeigt die Datei, wie sie jetzt ist (die Änderungen auf dieser Seite gehen verloren). Überschreiben ersetzt die Datei durch diese Seite. Speichern unter schreibt diese Seite in eine andere Datei.</translation>
    </message>
    <message>
        <source>&amp;Reload</source>
        <translation>&amp;Neu laden</translation>
    </message>
    <message>
        <source>&amp;Overwrite</source>
        <translation>Ü&amp;berschreiben</translation>
    </message>
    <message>
        <source>Save &amp;as…</source>
        <translation>Speichern &amp;unter…</translation>
    </message>
    <message>
        <source>%1 read again</source>
        <translation>%1 neu gelesen</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Bearbeiten</translation>
    </message>
    <message>
        <source>&amp;Undo</source>
        <translation>&amp;Rückgängig</translation>
    </message>
    <message>
        <source>&amp;Redo</source>
        <translation>&amp;Wiederherstellen</translation>
    </message>
    <message>
        <source>Edit %1</source>
        <translation>%1 bearbeiten</translation>
    </message>
    <message>
        <source>Switch %1</source>
        <translation>%1 umschalten</translation>
    </message>
    <message>
        <source>Load profile</source>
        <translation>Profil laden</translation>
    </message>
    <message>
        <source>Unsaved changes</source>
        <translation>Nicht gespeicherte Änderungen</translation>
    </message>
    <message>
        <source>Unsaved changes: %1</source>
        <translation>Nicht gespeicherte Änderungen: %1</translation>
    </message>
    <message>
        <source>%1: the changes are not stored in the module. Store them first?</source>
        <translation>%1: Die Änderungen sind nicht im Modul gespeichert. Zuerst im Modul speichern?</translation>
    </message>
    <message>
        <source>&amp;Save to module</source>
        <translation>Im Modul &amp;speichern</translation>
    </message>
    <message>
        <source>&amp;Discard</source>
        <translation>&amp;Verwerfen</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Abbrechen</translation>
    </message>
    <message>
        <source>&amp;Compare</source>
        <translation>&amp;Vergleichen</translation>
    </message>
    <message>
        <source>Shows the profile stored in the module as a thin curve on every map and lists the differences.</source>
        <translation>Zeigt das im Modul gespeicherte Profil als dünne Kurve in jedem Kennfeld und listet die Unterschiede auf.</translation>
    </message>
    <message>
        <source>With &amp;file…</source>
        <translation>&amp;Mit Datei…</translation>
    </message>
    <message>
        <source>Compares the page with a profile file.</source>
        <translation>Vergleicht die Seite mit einer Profildatei.</translation>
    </message>
    <message>
        <source>Compare with profile file</source>
        <translation>Mit Profildatei vergleichen</translation>
    </message>
    <message>
        <source>The points of this map: type a value to change it, Insert adds a point after the selected one, Delete removes it.</source>
        <translation>Die Punkte dieses Kennfelds: einen Wert eintippen, um ihn zu ändern; Einfg fügt nach dem gewählten Punkt einen Punkt ein, Entf entfernt ihn.</translation>
    </message>
    <message>
        <source>Compared with the profile stored in the module:</source>
        <translation>Verglichen mit dem im Modul gespeicherten Profil:</translation>
    </message>
    <message>
        <source>Compared with %1:</source>
        <translation>Verglichen mit %1:</translation>
    </message>
    <message>
        <source>No differences.</source>
        <translation>Keine Unterschiede.</translation>
    </message>
    <message>
        <source>%1: %2 changed, %3 added, %4 removed at x %5</source>
        <translation>%1: %2 geändert, %3 hinzugefügt, %4 entfernt bei x %5</translation>
    </message>
    <message>
        <source>Options: %1</source>
        <translation>Optionen: %1</translation>
    </message>
    <message>
        <source>Line %1: &quot;%2&quot; is not two numbers x and y.</source>
        <translation>Zeile %1: „%2“ sind nicht zwei Zahlen x und y.</translation>
    </message>
    <message>
        <source>… and %1 more lines.</source>
        <translation>… und %1 weitere Zeilen.</translation>
    </message>
    <message>
        <source>Line %1: x %2 was already given in line %3.</source>
        <translation>Zeile %1: x %2 steht schon in Zeile %3.</translation>
    </message>
    <message>
        <source>The clipboard holds no points.</source>
        <translation>Die Zwischenablage enthält keine Punkte.</translation>
    </message>
    <message>
        <source>Nothing was pasted: the map would have %1 points, it holds at most %2.</source>
        <translation>Nichts wurde eingefügt: Das Kennfeld hätte %1 Punkte, es fasst höchstens %2.</translation>
    </message>
    <message>
        <source>Paste profile</source>
        <translation>Profil einfügen</translation>
    </message>
    <message>
        <source>Copy profile</source>
        <translation>Profil kopieren</translation>
    </message>
    <message>
        <source>Set y</source>
        <translation>y setzen</translation>
    </message>
    <message>
        <source>Sets y of the selected points to the value.</source>
        <translation>Setzt y der ausgewählten Punkte auf den Wert.</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Addieren</translation>
    </message>
    <message>
        <source>Adds the value to y of the selected points (a negative value subtracts).</source>
        <translation>Addiert den Wert zu y der ausgewählten Punkte (ein negativer Wert subtrahiert).</translation>
    </message>
    <message>
        <source>× %</source>
        <translation>× %</translation>
    </message>
    <message>
        <source>Multiplies y of the selected points by the value in percent.</source>
        <translation>Multipliziert y der ausgewählten Punkte mit dem Wert in Prozent.</translation>
    </message>
    <message>
        <source>Smooth</source>
        <translation>Glätten</translation>
    </message>
    <message>
        <source>Each selected point between the first and the last selected one takes the average of itself and its two neighbours.</source>
        <translation>Jeder ausgewählte Punkt zwischen dem ersten und dem letzten ausgewählten erhält den Mittelwert aus sich und seinen beiden Nachbarn.</translation>
    </message>
    <message>
        <source>Interpolate</source>
        <translation>Interpolieren</translation>
    </message>
    <message>
        <source>Puts the selected points on the straight line between the first and the last selected point.</source>
        <translation>Legt die ausgewählten Punkte auf die Gerade zwischen dem ersten und dem letzten ausgewählten Punkt.</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Removes the selected points (the first and the last point of the map stay).</source>
        <translation>Entfernt die ausgewählten Punkte (der erste und der letzte Punkt des Kennfelds bleiben).</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Kopieren</translation>
    </message>
    <message>
        <source>Copies the selected points (all of them when none is selected) as lines &quot;x&lt;Tab&gt;y&quot; (Ctrl+C).</source>
        <translation>Kopiert die ausgewählten Punkte (alle, wenn keiner ausgewählt ist) als Zeilen „x&lt;Tab&gt;y“ (Strg+C).</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>Einfügen</translation>
    </message>
    <message>
        <source>Pastes lines &quot;x&lt;Tab&gt;y&quot; from the clipboard: they replace the points between their first and last x (Ctrl+V).</source>
        <translation>Fügt Zeilen „x&lt;Tab&gt;y“ aus der Zwischenablage ein: Sie ersetzen die Punkte zwischen ihrem ersten und letzten x (Strg+V).</translation>
    </message>
    <message>
        <source>Profile</source>
        <translation>Profil</translation>
    </message>
    <message>
        <source>Copies the whole profile, or pastes one onto this page.</source>
        <translation>Kopiert das ganze Profil oder fügt eines auf dieser Seite ein.</translation>
    </message>
    <message>
        <source>The value for &quot;Set y&quot;, &quot;Add&quot; and &quot;× %&quot;.</source>
        <translation>Der Wert für „y setzen“, „Addieren“ und „× %“.</translation>
    </message>
    <message>
        <source>Nothing changed.</source>
        <translation>Nichts hat sich geändert.</translation>
    </message>
    <message>
        <source>Select at least three points for this.</source>
        <translation>Dazu mindestens drei Punkte auswählen.</translation>
    </message>
    <message>
        <source>Select points first (click, Ctrl+drag a frame, Ctrl+A).</source>
        <translation>Zuerst Punkte auswählen (Klick, mit Strg einen Rahmen ziehen, Strg+A).</translation>
    </message>
    <message>
        <source>Nothing was pasted. Each line must be &quot;x&lt;Tab&gt;y&quot; with two numbers:</source>
        <translation>Nichts wurde eingefügt. Jede Zeile muss „x&lt;Tab&gt;y“ mit zwei Zahlen sein:</translation>
    </message>
    <message>
        <source>Paste points</source>
        <translation>Punkte einfügen</translation>
    </message>
    <message>
        <source>The clipboard holds no profile. Copy one with &quot;Profile&quot; → &quot;Copy profile&quot; first.</source>
        <translation>Die Zwischenablage enthält kein Profil. Zuerst eines mit „Profil“ → „Profil kopieren“ kopieren.</translation>
    </message>
    <message>
        <source>%1: %2 points, at most %3</source>
        <translation>%1: %2 Punkte, höchstens %3</translation>
    </message>
    <message>
        <source>Nothing was pasted: %1.</source>
        <translation>Nichts wurde eingefügt: %1.</translation>
    </message>
    <message>
        <source>Profile copied.</source>
        <translation>Profil kopiert.</translation>
    </message>
    <message>
        <source>Profile pasted.</source>
        <translation>Profil eingefügt.</translation>
    </message>
    <message numerus="yes">
        <source>%n point(s) deleted.</source>
        <translation>
            <numerusform>%n Punkt gelöscht.</numerusform>
            <numerusform>%n Punkte gelöscht.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n end point(s) kept (they cannot be removed).</source>
        <translation>
            <numerusform>%n Endpunkt behalten (nicht löschbar).</numerusform>
            <numerusform>%n Endpunkte behalten (nicht löschbar).</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n point(s) changed.</source>
        <translation>
            <numerusform>%n Punkt geändert.</numerusform>
            <numerusform>%n Punkte geändert.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n point(s) clamped (limits, spacing, end points).</source>
        <translation>
            <numerusform>%n Punkt begrenzt (Grenzen, Abstand, Endpunkte).</numerusform>
            <numerusform>%n Punkte begrenzt (Grenzen, Abstand, Endpunkte).</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n point(s) copied.</source>
        <translation>
            <numerusform>%n Punkt kopiert.</numerusform>
            <numerusform>%n Punkte kopiert.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n point(s) pasted.</source>
        <translation>
            <numerusform>%n Punkt eingefügt.</numerusform>
            <numerusform>%n Punkte eingefügt.</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 (not connected)</source>
        <translation>%1 (nicht verbunden)</translation>
    </message>
    <message>
        <source>%1: the changes are not stored anywhere.</source>
        <translation>%1: Die Änderungen sind nirgends gespeichert.</translation>
    </message>
    <message>
        <source>Close this page</source>
        <translation>Diese Seite schließen</translation>
    </message>
    <message>
        <source>The module is back. %1: the changes made before it went are not stored in it. Store them now?</source>
        <translation>Das Modul ist wieder da. %1: Die Änderungen von vorher sind nicht im Modul gespeichert. Jetzt speichern?</translation>
    </message>
    <message>
        <source>&amp;Store</source>
        <translation>&amp;Speichern</translation>
    </message>
    <message>
        <source>&amp;Not now</source>
        <translation>&amp;Nicht jetzt</translation>
    </message>
    <message>
        <source>%1 written to %2</source>
        <translation>%1 in %2 geschrieben</translation>
    </message>
    <message>
        <source>%1: the changes are not saved. Save them first?</source>
        <translation>%1: Die Änderungen sind nicht gespeichert. Zuerst speichern?</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Speichern</translation>
    </message>
    <message>
        <source>Send to module…</source>
        <translation>An das Modul senden…</translation>
    </message>
    <message>
        <source>Open profile…</source>
        <translation>Profil öffnen…</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Save as…</source>
        <translation>Speichern unter…</translation>
    </message>
    <message>
        <source>Open profile</source>
        <translation>Profil öffnen</translation>
    </message>
    <message>
        <source>Save profile as</source>
        <translation>Profil speichern unter</translation>
    </message>
    <message>
        <source>Send to module</source>
        <translation>An das Modul senden</translation>
    </message>
    <message>
        <source>Profile %1</source>
        <translation>Profil %1</translation>
    </message>
    <message>
        <source>Into the module's &amp;profile:</source>
        <translation>In das &amp;Profil des Moduls:</translation>
    </message>
    <message>
        <source>&amp;Test</source>
        <translation>&amp;Testen</translation>
    </message>
    <message>
        <source>%1: the module has no such map.</source>
        <translation>%1: Diese Kennlinie hat das Modul nicht.</translation>
    </message>
    <message>
        <source>%1: %2 points, the module takes at most %3.</source>
        <translation>%1: %2 Punkte, das Modul nimmt höchstens %3.</translation>
    </message>
    <message>
        <source>Switches the module does not have: %1.</source>
        <translation>Schalter, die das Modul nicht hat: %1.</translation>
    </message>
    <message>
        <source>%1: the point at x %2 lies outside the map&apos;s limits (x %3 to %4, y %5 to %6).</source>
        <translation>%1: Der Punkt bei x %2 liegt außerhalb der Grenzen der Kennlinie (x %3 bis %4, y %5 bis %6).</translation>
    </message>
    <message>
        <source>%1: the point at x %2 and the next lie closer than %3 apart.</source>
        <translation>%1: Der Punkt bei x %2 und der nächste liegen weniger als %3 auseinander.</translation>
    </message>
    <message>
        <source>%1: an end point lies at x %2; the map keeps it at x %3.</source>
        <translation>%1: Ein Endpunkt liegt bei x %2; die Kennlinie hält ihn bei x %3.</translation>
    </message>
    <message>
        <source>The profile holds no points.</source>
        <translation>Das Profil enthält keine Punkte.</translation>
    </message>
    <message>
        <source>The profile has more points than a profile message can carry.</source>
        <translation>Das Profil hat mehr Punkte, als eine Profilnachricht tragen kann.</translation>
    </message>
    <message>
        <source>Nothing was sent. The module cannot take everything of %1:</source>
        <translation>Nichts wurde gesendet. Das Modul kann nicht alles von %1 übernehmen:</translation>
    </message>
    <message>
        <source>Apply %1</source>
        <translation>%1 übernehmen</translation>
    </message>
    <message>
        <source>Apply switches</source>
        <translation>Schalter übernehmen</translation>
    </message>
    <message>
        <source>Double-click or "Apply" takes this into the page.</source>
        <translation>Doppelklick oder „Übernehmen“ übernimmt dies in die Seite.</translation>
    </message>
    <message>
        <source>&amp;Apply</source>
        <translation>Ü&amp;bernehmen</translation>
    </message>
    <message>
        <source>Takes the difference selected into the page.</source>
        <translation>Übernimmt den gewählten Unterschied in die Seite.</translation>
    </message>
    <message>
        <source>Module:</source>
        <translation>Modul:</translation>
    </message>
</context>
<context>
    <name>zvoCommandLine</name>
    <message>
        <source>Usage: %1 [options]</source>
        <translation>Aufruf: %1 [Optionen]</translation>
    </message>
    <message>
        <source>Configuration tool for the Tonwerk sound-generator module.</source>
        <translation>Einstellprogramm für das Tonwerk-Soundmodul.</translation>
    </message>
    <message>
        <source>Options:</source>
        <translation>Optionen:</translation>
    </message>
    <message>
        <source>Shows this help and exits.</source>
        <translation>Zeigt diese Hilfe und endet.</translation>
    </message>
    <message>
        <source>Shows the program's version and exits.</source>
        <translation>Zeigt die Version des Programms und endet.</translation>
    </message>
    <message>
        <source>Starts in this language without changing the stored choice.</source>
        <translation>Startet in dieser Sprache, ohne die gespeicherte Wahl zu ändern.</translation>
    </message>
    <message>
        <source>Try &quot;%1 --help&quot;.</source>
        <translation>Mehr mit „%1 --help“.</translation>
    </message>
    <message>
        <source>Unexpected argument: %1</source>
        <translation>Unerwartetes Argument: %1</translation>
    </message>
    <message>
        <source>Unknown language &quot;%1&quot;; choose one of: %2.</source>
        <translation>Unbekannte Sprache „%1“; zur Wahl stehen: %2.</translation>
    </message>
    <message>
        <source>Usage: %1 [options] [profile files]</source>
        <translation>Aufruf: %1 [Optionen] [Profildateien]</translation>
    </message>
</context>
<context>
    <name>zvoCli</name>
    <message>
        <source>Modules attached: %1.</source>
        <translation>Angeschlossene Module: %1.</translation>
    </message>
    <message>
        <source>the port to open</source>
        <translation>das Öffnen des Ports</translation>
    </message>
    <message>
        <source>The port %1 could not be opened.</source>
        <translation>Der Port %1 konnte nicht geöffnet werden.</translation>
    </message>
    <message>
        <source>No permission to open %1: it belongs to the group &quot;%2&quot;. Join the group with &quot;sudo usermod -aG %2 $USER&quot;, then log out and in again.</source>
        <translation>Keine Berechtigung, %1 zu öffnen: Der Port gehört der Gruppe &quot;%2&quot;. Treten Sie der Gruppe mit &quot;sudo usermod -aG %2 $USER&quot; bei, melden Sie sich dann ab und wieder an.</translation>
    </message>
    <message>
        <source>The connection to the module was lost: %1</source>
        <translation>Die Verbindung zum Modul ist abgebrochen: %1</translation>
    </message>
    <message>
        <source>the module&apos;s identity</source>
        <translation>die Kennung des Moduls</translation>
    </message>
    <message>
        <source>The profiles could not be backed up: %1</source>
        <translation>Die Profile konnten nicht gesichert werden: %1</translation>
    </message>
    <message>
        <source>The message for object 0x%1 could not be queued.</source>
        <translation>Die Nachricht für Objekt 0x%1 konnte nicht eingereiht werden.</translation>
    </message>
    <message>
        <source>the module&apos;s confirmation</source>
        <translation>die Bestätigung des Moduls</translation>
    </message>
    <message>
        <source>the module to restart</source>
        <translation>den Neustart des Moduls</translation>
    </message>
    <message>
        <source>the module to take the message</source>
        <translation>die Annahme der Nachricht durch das Modul</translation>
    </message>
    <message>
        <source>No answer from the module within %1 s (waiting for %2).</source>
        <translation>Keine Antwort des Moduls innerhalb von %1 s (gewartet auf %2).</translation>
    </message>
    <message>
        <source>No acknowledgement from the module: the message for object 0x%1 was given up.</source>
        <translation>Keine Quittung vom Modul: Die Nachricht für Objekt 0x%1 wurde aufgegeben.</translation>
    </message>
    <message>
        <source>The module runs software %1.%2; this program needs %3.%4 or newer.</source>
        <translation>Auf dem Modul läuft die Software %1.%2; dieses Programm benötigt %3.%4 oder neuer.</translation>
    </message>
    <message>
        <source>The module requires application %1.%2.%3 or newer; this is %4.</source>
        <translation>Das Modul verlangt die Anwendung %1.%2.%3 oder neuer; dies ist %4.</translation>
    </message>
    <message>
        <source>applied until the ignition is switched off</source>
        <translation>bis zum Ausschalten der Zündung übernommen</translation>
    </message>
    <message>
        <source>stored permanently</source>
        <translation>dauerhaft gespeichert</translation>
    </message>
    <message>
        <source>the module could not store it (code 6, %1, %2)</source>
        <translation>das Modul konnte es nicht speichern (Code 6, %1, %2)</translation>
    </message>
    <message>
        <source>refused by the module: malformed data (record %1)</source>
        <translation>vom Modul abgelehnt: fehlerhafte Daten (Datensatz %1)</translation>
    </message>
    <message>
        <source>refused by the module: value out of range (value %1)</source>
        <translation>vom Modul abgelehnt: Wert außerhalb des Bereichs (Wert %1)</translation>
    </message>
    <message>
        <source>refused by the module: a drive-select mode given twice (row %1)</source>
        <translation>vom Modul abgelehnt: ein Fahrmodus doppelt vergeben (Zeile %1)</translation>
    </message>
    <message>
        <source>refused by the module: not available for the selected car</source>
        <translation>vom Modul abgelehnt: für das gewählte Fahrzeug nicht verfügbar</translation>
    </message>
    <message>
        <source>refused by the module (code 4, %1, %2)</source>
        <translation>vom Modul abgelehnt (Code 4, %1, %2)</translation>
    </message>
    <message>
        <source>unknown answer of the module (code %1, %2, %3)</source>
        <translation>unbekannte Antwort des Moduls (Code %1, %2, %3)</translation>
    </message>
    <message>
        <source>volume</source>
        <translation>Lautstärke</translation>
    </message>
    <message>
        <source>rpm translation</source>
        <translation>Drehzahlumsetzung</translation>
    </message>
    <message>
        <source>irregular run</source>
        <translation>unrunder Leerlauf</translation>
    </message>
    <message>
        <source>speed-dependent volume</source>
        <translation>geschwindigkeitsabhängige Lautstärke</translation>
    </message>
    <message>
        <source>engine roar</source>
        <translation>Powerstart</translation>
    </message>
    <message>
        <source>load fluctuation</source>
        <translation>Lastschwankung</translation>
    </message>
    <message>
        <source>throttle-dependent volume</source>
        <translation>gaspedalabhängige Lautstärke</translation>
    </message>
    <message>
        <source>the %1 map has %2 points, the module takes at most %3</source>
        <translation>das Kennfeld %1 hat %2 Punkte, das Modul nimmt höchstens %3</translation>
    </message>
    <message>
        <source>the file holds a %1 map, which the module does not offer</source>
        <translation>die Datei enthält ein Kennfeld %1, das das Modul nicht anbietet</translation>
    </message>
    <message>
        <source>the profile has too many points to be sent to the module</source>
        <translation>das Profil hat zu viele Punkte, um an das Modul gesendet zu werden</translation>
    </message>
    <message>
        <source>the profile holds no points</source>
        <translation>das Profil enthält keine Punkte</translation>
    </message>
    <message>
        <source>Profile %1: the module has no such profile.</source>
        <translation>Profil %1: Das Modul hat dieses Profil nicht.</translation>
    </message>
    <message>
        <source>Profile %1: the module did not say which maps it offers.</source>
        <translation>Profil %1: Das Modul hat nicht gemeldet, welche Kennfelder es anbietet.</translation>
    </message>
    <message>
        <source>Profile %1 was not sent: %2.</source>
        <translation>Profil %1 wurde nicht gesendet: %2.</translation>
    </message>
    <message>
        <source>Profile %1 was not sent. %2</source>
        <translation>Profil %1 wurde nicht gesendet. %2</translation>
    </message>
    <message>
        <source>Profile %1: %2</source>
        <translation>Profil %1: %2</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>the module&apos;s table has %1 rows, %2 values were given</source>
        <translation>die Tabelle des Moduls hat %1 Zeilen, angegeben wurden %2 Werte</translation>
    </message>
    <message>
        <source>mode %1 (row %2) is not one of the car&apos;s modes %3</source>
        <translation>Modus %1 (Zeile %2) ist keiner der Modi des Fahrzeugs %3</translation>
    </message>
    <message>
        <source>mode %1 is given to two rows (row %2)</source>
        <translation>Modus %1 ist zwei Zeilen zugewiesen (Zeile %2)</translation>
    </message>
    <message>
        <source>Try &quot;%1 --help&quot;.</source>
        <translation>Siehe &quot;%1 --help&quot;.</translation>
    </message>
    <message>
        <source>The option %1 needs a value.</source>
        <translation>Die Option %1 braucht einen Wert.</translation>
    </message>
    <message>
        <source>The option %1 takes no value.</source>
        <translation>Die Option %1 nimmt keinen Wert.</translation>
    </message>
    <message>
        <source>The option --port needs a port name.</source>
        <translation>Die Option --port braucht einen Portnamen.</translation>
    </message>
    <message>
        <source>The language must be de or en, not &quot;%1&quot;.</source>
        <translation>Die Sprache muss de oder en sein, nicht &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>The profile must be a number from 1 to 6, not &quot;%1&quot;.</source>
        <translation>Das Profil muss eine Zahl von 1 bis 6 sein, nicht &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>Unknown option %1.</source>
        <translation>Unbekannte Option %1.</translation>
    </message>
    <message>
        <source>No command given.</source>
        <translation>Kein Befehl angegeben.</translation>
    </message>
    <message>
        <source>Unknown command &quot;%1&quot;.</source>
        <translation>Unbekannter Befehl &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>--all and --port exclude each other.</source>
        <translation>--all und --port schließen einander aus.</translation>
    </message>
    <message>
        <source>No module is attached.</source>
        <translation>Es ist kein Modul angeschlossen.</translation>
    </message>
    <message>
        <source>%1 modules are attached (%2): choose one with --port, or use --all.</source>
        <translation>%1 Module sind angeschlossen (%2): Wählen Sie eines mit --port, oder nutzen Sie --all.</translation>
    </message>
    <message>
        <source>Too many arguments for %1.</source>
        <translation>Zu viele Argumente für %1.</translation>
    </message>
    <message>
        <source>read needs --out DIR.</source>
        <translation>read braucht --out ORDNER.</translation>
    </message>
    <message>
        <source>write needs --profile N.</source>
        <translation>write braucht --profile N.</translation>
    </message>
    <message>
        <source>write needs one profile file.</source>
        <translation>write braucht eine Profildatei.</translation>
    </message>
    <message>
        <source>%1 cannot be used: %2</source>
        <translation>%1 kann nicht verwendet werden: %2</translation>
    </message>
    <message>
        <source>set needs a setting and a value.</source>
        <translation>set braucht eine Einstellung und einen Wert.</translation>
    </message>
    <message>
        <source>The car id must be a number from 1 to 65533, not &quot;%1&quot;.</source>
        <translation>Die Fahrzeugnummer muss eine Zahl von 1 bis 65533 sein, nicht &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>The ESM value must be a number from 0 to 254, not &quot;%1&quot;.</source>
        <translation>Der ESM-Wert muss eine Zahl von 0 bis 254 sein, nicht &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>The drive-select values must be numbers from 0 to 255, not &quot;%1&quot;.</source>
        <translation>Die Fahrmodus-Werte müssen Zahlen von 0 bis 255 sein, nicht &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>%1 takes on or off, not &quot;%2&quot;.</source>
        <translation>%1 nimmt on oder off, nicht &quot;%2&quot;.</translation>
    </message>
    <message>
        <source>Unknown setting &quot;%1&quot;: car, esm, selector, cruise-lever or ignore-drive-select.</source>
        <translation>Unbekannte Einstellung &quot;%1&quot;: car, esm, selector, cruise-lever oder ignore-drive-select.</translation>
    </message>
    <message>
        <source>apply needs the folder that read wrote.</source>
        <translation>apply braucht den Ordner, den read geschrieben hat.</translation>
    </message>
    <message>
        <source>%1 cannot be read: %2</source>
        <translation>%1 kann nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>%1 is not a settings file of %2.</source>
        <translation>%1 ist keine Einstellungsdatei von %2.</translation>
    </message>
    <message>
        <source>restore needs a backup: its folder, or its folder name.</source>
        <translation>restore braucht eine Sicherung: ihren Ordner oder ihren Ordnernamen.</translation>
    </message>
    <message>
        <source>%1 is no backup folder.</source>
        <translation>%1 ist kein Sicherungsordner.</translation>
    </message>
    <message>
        <source>factory-defaults overwrites the module: confirm it with --yes.</source>
        <translation>factory-defaults überschreibt das Modul: Bestätigen Sie es mit --yes.</translation>
    </message>
    <message>
        <source>update needs --online or a firmware file.</source>
        <translation>update braucht --online oder eine Firmware-Datei.</translation>
    </message>
    <message>
        <source>update replaces the module&apos;s firmware: confirm it with --yes.</source>
        <translation>update ersetzt die Firmware des Moduls: Bestätigen Sie es mit --yes.</translation>
    </message>
    <message>
        <source>update needs one firmware file.</source>
        <translation>update braucht eine Firmware-Datei.</translation>
    </message>
    <message>
        <source>%1 is no firmware: it must hold 1 to %2 bytes.</source>
        <translation>%1 ist keine Firmware: Sie muss 1 bis %2 Bytes umfassen.</translation>
    </message>
    <message>
        <source>module  %1</source>
        <translation>Modul  %1</translation>
    </message>
    <message>
        <source>update drive  %1 (%2)</source>
        <translation>Update-Laufwerk  %1 (%2)</translation>
    </message>
    <message>
        <source>No module and no update drive is attached.</source>
        <translation>Es ist weder ein Modul noch ein Update-Laufwerk angeschlossen.</translation>
    </message>
    <message>
        <source>done</source>
        <translation>erledigt</translation>
    </message>
    <message>
        <source>ok</source>
        <translation>ok</translation>
    </message>
    <message>
        <source>failed (%1)</source>
        <translation>fehlgeschlagen (%1)</translation>
    </message>
    <message>
        <source>Port:                 %1</source>
        <translation>Port:                 %1</translation>
    </message>
    <message>
        <source>Article:              %1</source>
        <translation>Artikel:              %1</translation>
    </message>
    <message>
        <source>Software:             %1 of %2</source>
        <translation>Software:             %1 vom %2</translation>
    </message>
    <message>
        <source>Requires application: %1 of %2</source>
        <translation>Verlangt Anwendung:   %1 vom %2</translation>
    </message>
    <message>
        <source>Compatible:           %1</source>
        <translation>Kompatibel:           %1</translation>
    </message>
    <message>
        <source>yes</source>
        <translation>ja</translation>
    </message>
    <message>
        <source>no: %1</source>
        <translation>nein: %1</translation>
    </message>
    <message>
        <source>software %1</source>
        <translation>Software %1</translation>
    </message>
    <message>
        <source>Car:                  %1</source>
        <translation>Fahrzeug:             %1</translation>
    </message>
    <message>
        <source>none detected</source>
        <translation>keines erkannt</translation>
    </message>
    <message>
        <source>no</source>
        <translation>nein</translation>
    </message>
    <message>
        <source>Connections:          ESM %1, CAN 1 %2, CAN 2 %3</source>
        <translation>Verbindungen:         ESM %1, CAN 1 %2, CAN 2 %3</translation>
    </message>
    <message>
        <source>Signals:              throttle %1, rpm %2, drive select %3, cruise-control lever %4, speed %5</source>
        <translation>Signale:              Gaspedal %1, Drehzahl %2, Fahrmodus %3, Tempomathebel %4, Geschwindigkeit %5</translation>
    </message>
    <message>
        <source>, car %1</source>
        <translation>, Fahrzeug %1</translation>
    </message>
    <message>
        <source>Active profile:       %1</source>
        <translation>Aktives Profil:       %1</translation>
    </message>
    <message>
        <source>0 (module passive)</source>
        <translation>0 (Modul passiv)</translation>
    </message>
    <message>
        <source>Supported cars:       %1</source>
        <translation>Unterstützte Fahrz.:  %1</translation>
    </message>
    <message>
        <source>ESM:                  %1 %2 (of: %3)</source>
        <translation>ESM:                  %1 %2 (von: %3)</translation>
    </message>
    <message>
        <source>Cruise-control lever: %1</source>
        <translation>Tempomathebel:        %1</translation>
    </message>
    <message>
        <source>Ignore drive select:  %1</source>
        <translation>Fahrmodus ignorieren: %1</translation>
    </message>
    <message>
        <source>on</source>
        <translation>ein</translation>
    </message>
    <message>
        <source>off</source>
        <translation>aus</translation>
    </message>
    <message>
        <source>Drive select:         %1 (passive, profiles 1 to %2)</source>
        <translation>Fahrmodus:            %1 (passiv, Profile 1 bis %2)</translation>
    </message>
    <message>
        <source>Drive-select modes:   %1</source>
        <translation>Fahrmodi:             %1</translation>
    </message>
    <message>
        <source>Profile maps:         %1; at most %2 points each</source>
        <translation>Kennfelder:           %1; je höchstens %2 Punkte</translation>
    </message>
    <message>
        <source>Profiles:             %1</source>
        <translation>Profile:              %1</translation>
    </message>
    <message>
        <source>The folder %1 cannot be made.</source>
        <translation>Der Ordner %1 kann nicht angelegt werden.</translation>
    </message>
    <message>
        <source>%1 cannot be written: %2</source>
        <translation>%1 kann nicht geschrieben werden: %2</translation>
    </message>
    <message>
        <source>Read %1 profiles and the settings into %2</source>
        <translation>%1 Profile und die Einstellungen nach %2 gelesen</translation>
    </message>
    <message>
        <source>%1 profiles into %2</source>
        <translation>%1 Profile nach %2</translation>
    </message>
    <message>
        <source>The module does not support car %1; it supports %2.</source>
        <translation>Das Modul unterstützt das Fahrzeug %1 nicht; es unterstützt %2.</translation>
    </message>
    <message>
        <source>After its restart the module reports car %1, not %2.</source>
        <translation>Nach seinem Neustart meldet das Modul das Fahrzeug %1, nicht %2.</translation>
    </message>
    <message>
        <source>The module knows no ESM %1; it knows %2.</source>
        <translation>Das Modul kennt kein ESM %1; es kennt %2.</translation>
    </message>
    <message>
        <source>ESM</source>
        <translation>ESM</translation>
    </message>
    <message>
        <source>The drive-select table was not sent: %1.</source>
        <translation>Die Fahrmodus-Tabelle wurde nicht gesendet: %1.</translation>
    </message>
    <message>
        <source>Drive select</source>
        <translation>Fahrmodus</translation>
    </message>
    <message>
        <source>The module does not offer %1.</source>
        <translation>Das Modul bietet %1 nicht an.</translation>
    </message>
    <message>
        <source>Cruise-control lever</source>
        <translation>Tempomathebel</translation>
    </message>
    <message>
        <source>Ignore drive select</source>
        <translation>Fahrmodus ignorieren</translation>
    </message>
    <message>
        <source>The module holds all of it already; nothing was sent.</source>
        <translation>Das Modul hat bereits alles; es wurde nichts gesendet.</translation>
    </message>
    <message>
        <source>The module sent no profile to back up.</source>
        <translation>Das Modul hat kein Profil zum Sichern gesendet.</translation>
    </message>
    <message>
        <source>The backup is of module %1, this module is %2.</source>
        <translation>Die Sicherung stammt vom Modul %1, dieses Modul ist %2.</translation>
    </message>
    <message>
        <source>Factory defaults of profile %1</source>
        <translation>Werkseinstellungen von Profil %1</translation>
    </message>
    <message>
        <source>The module does not offer its factory defaults.</source>
        <translation>Das Modul bietet keine Werkseinstellungen an.</translation>
    </message>
    <message>
        <source>Factory defaults</source>
        <translation>Werkseinstellungen</translation>
    </message>
    <message>
        <source>No update service is configured.</source>
        <translation>Es ist kein Update-Dienst eingerichtet.</translation>
    </message>
    <message>
        <source>%1: downloaded %2 of %3 bytes</source>
        <translation>%1: %2 von %3 Bytes geladen</translation>
    </message>
    <message>
        <source>The module runs software %1.</source>
        <translation>Auf dem Modul läuft die Software %1.</translation>
    </message>
    <message>
        <source>The update service could not be reached.</source>
        <translation>Der Update-Dienst war nicht erreichbar.</translation>
    </message>
    <message>
        <source>The update service offers no firmware for module %1.</source>
        <translation>Der Update-Dienst bietet keine Firmware für das Modul %1 an.</translation>
    </message>
    <message>
        <source>Up to date: the module runs %1, the service offers %2.</source>
        <translation>Aktuell: Auf dem Modul läuft %1, der Dienst bietet %2 an.</translation>
    </message>
    <message>
        <source>%1: installing %2 on the module (it runs %3)</source>
        <translation>%1: %2 wird auf dem Modul installiert (es läuft %3)</translation>
    </message>
    <message>
        <source>The port %1 answered as module %2, not as %3.</source>
        <translation>Der Port %1 hat als Modul %2 geantwortet, nicht als %3.</translation>
    </message>
    <message>
        <source>Module %1: still in update mode: copy a valid firmware file onto its drive with &quot;%2 update FILE --yes --port %3&quot;, or remove power from the module.</source>
        <translation>Modul %1: noch im Update-Modus: Kopieren Sie eine gültige Firmware-Datei mit &quot;%2 update DATEI --yes --port %3&quot; auf sein Laufwerk oder trennen Sie das Modul von der Stromversorgung.</translation>
    </message>
    <message>
        <source>Module %1 is in update mode and no backup names its article, so the update service cannot be asked for its firmware. Use &quot;%2 update FILE --yes&quot; with the firmware file for this module.</source>
        <translation>Modul %1 ist im Update-Modus, und keine Sicherung nennt seinen Artikel, daher kann der Update-Dienst nicht nach seiner Firmware gefragt werden. Verwenden Sie &quot;%2 update DATEI --yes&quot; mit der Firmware-Datei für dieses Modul.</translation>
    </message>
    <message>
        <source>%1: in update mode, its drive is %2</source>
        <translation>%1: im Update-Modus, sein Laufwerk ist %2</translation>
    </message>
    <message>
        <source>%1 at %2</source>
        <translation>%1 an %2</translation>
    </message>
    <message>
        <source>%1 (in update mode)</source>
        <translation>%1 (im Update-Modus)</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>update drive  %1 (%2), module %3</source>
        <translation>Update-Laufwerk  %1 (%2), Modul %3</translation>
    </message>
    <message>
        <source>Module:               %1</source>
        <translation>Modul:                %1</translation>
    </message>
    <message>
        <source>%1 names %2 backups (%3): give the folder of one.</source>
        <translation>%1 bezeichnet %2 Sicherungen (%3): geben Sie den Ordner einer davon an.</translation>
    </message>
    <message>
        <source>There is no backup %1.</source>
        <translation>Es gibt keine Sicherung %1.</translation>
    </message>
    <message>
        <source>The backup %1 is of the module %2, this is the module %3.</source>
        <translation>Die Sicherung %1 stammt vom Modul %2, dies ist das Modul %3.</translation>
    </message>
    <message>
        <source>%1 Restore it onto this module with --yes.</source>
        <translation>%1 Mit --yes wird sie auf dieses Modul wiederhergestellt.</translation>
    </message>
    <message>
        <source>Warning: %1</source>
        <translation>Warnung: %1</translation>
    </message>
    <message>
        <source>%1 names %2 modules (%3): choose one by its port.</source>
        <translation>%1 bezeichnet %2 Module (%3): Wählen Sie eines über seinen Port.</translation>
    </message>
    <message>
        <source>Without a serial number or place of both modules they cannot be told apart.</source>
        <translation>Ohne Seriennummer oder Platz beider Module lassen sie sich nicht unterscheiden.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a number from %2 to %3.</source>
        <translation>&quot;%1&quot; ist keine Zahl von %2 bis %3.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a list of numbers from %2 to %3.</source>
        <translation>&quot;%1&quot; ist keine Liste von Zahlen von %2 bis %3.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is neither true nor false.</source>
        <translation>&quot;%1&quot; ist weder true noch false.</translation>
    </message>
    <message>
        <source>Interrupted while waiting for %1: the last message was sent, whether the module took it is not known.</source>
        <translation>Unterbrochen beim Warten auf %1: die letzte Nachricht war gesendet, ob das Modul sie übernommen hat, ist nicht bekannt.</translation>
    </message>
    <message>
        <source>Interrupted: nothing was changed on the module.</source>
        <translation>Unterbrochen: am Modul wurde nichts geändert.</translation>
    </message>
    <message>
        <source>Interrupted.</source>
        <translation>Unterbrochen.</translation>
    </message>
    <message>
        <source>Interrupted while waiting for %1.</source>
        <translation>Unterbrochen beim Warten auf %1.</translation>
    </message>
    <message>
        <source>The firmware could not be downloaded: %1.</source>
        <translation>Die Firmware konnte nicht heruntergeladen werden: %1.</translation>
    </message>
    <message>
        <source>No firmware can be fetched for the module: %1.</source>
        <translation>Für das Modul kann keine Firmware geholt werden: %1.</translation>
    </message>
    <message>
        <source>Interrupted after the new firmware was written onto the update drive of module %1: the module installs it and restarts by itself. Check its software version with &quot;%2 info --port %3&quot; once it is back.</source>
        <translation>Unterbrochen, nachdem die neue Firmware auf das Update-Laufwerk von Modul %1 geschrieben war: das Modul installiert sie und startet von selbst neu. Prüfen Sie seine Softwareversion mit „%2 info --port %3“, sobald es wieder da ist.</translation>
    </message>
    <message>
        <source>Finish the update with &quot;%1 update FILE --yes --port %2&quot; (or &quot;update --online --yes&quot;), or remove power from the module (USB cable and ignition).</source>
        <translation>Beenden Sie das Update mit „%1 update DATEI --yes --port %2“ (oder „update --online --yes“) oder machen Sie das Modul stromlos (USB-Kabel und Zündung).</translation>
    </message>
    <message>
        <source>Interrupted before the module was asked into update mode: nothing was changed on it.</source>
        <translation>Unterbrochen, bevor das Modul in den Update-Modus versetzt wurde: an ihm wurde nichts geändert.</translation>
    </message>
    <message>
        <source>Interrupted before anything was written: module %1 stays in update mode (its update drive is %2).</source>
        <translation>Unterbrochen, bevor etwas geschrieben wurde: Modul %1 bleibt im Update-Modus (sein Update-Laufwerk ist %2).</translation>
    </message>
    <message>
        <source>%1: interrupted: the module has been asked into update mode; its new firmware is written as soon as its update drive is there. Interrupt again to stop at once (the module then stays in update mode).</source>
        <translation>%1: unterbrochen: das Modul wurde in den Update-Modus versetzt; seine neue Firmware wird geschrieben, sobald sein Update-Laufwerk da ist. Erneut unterbrechen, um sofort aufzuhören (das Modul bleibt dann im Update-Modus).</translation>
    </message>
    <message>
        <source>Stopped before a new firmware was written: module %1 was asked into update mode and its update drive has not appeared yet; it may still appear.</source>
        <translation>Beendet, bevor eine neue Firmware geschrieben war: Modul %1 wurde in den Update-Modus versetzt, und sein Update-Laufwerk ist noch nicht erschienen; es kann noch erscheinen.</translation>
    </message>
    <message>
        <source>Stopped before a new firmware was written: module %1 is in update mode (its update drive is %2).</source>
        <translation>Beendet, bevor eine neue Firmware geschrieben war: Modul %1 ist im Update-Modus (sein Update-Laufwerk ist %2).</translation>
    </message>
    <message>
        <source>%1 holds no points: storing it would set every map of profile %2 to its default. Give --yes to store it anyway.</source>
        <translation>%1 enthält keine Punkte: das Speichern setzte jedes Kennfeld von Profil %2 auf seine Vorgabe. Mit --yes wird es trotzdem gespeichert.</translation>
    </message>
    <message>
        <source>Profile %1 was not stored: the file holds no points for the maps %2, which would become their defaults on the module. Give --yes to store it anyway.</source>
        <translation>Profil %1 wurde nicht gespeichert: die Datei enthält keine Punkte für die Kennfelder %2, die im Modul auf ihre Vorgaben gesetzt würden. Mit --yes wird es trotzdem gespeichert.</translation>
    </message>
    <message>
        <source>profile %1: the maps %2 become their defaults.</source>
        <translation>Profil %1: die Kennfelder %2 werden auf ihre Vorgaben gesetzt.</translation>
    </message>
    <message>
        <source>%1 is a link to nothing.</source>
        <translation>%1 ist eine Verknüpfung ins Leere.</translation>
    </message>
    <message>
        <source>%1 is no folder.</source>
        <translation>%1 ist kein Ordner.</translation>
    </message>
    <message>
        <source>%1 holds files that read does not write (%2): give a new or empty folder, or one that read wrote.</source>
        <translation>%1 enthält Dateien, die read nicht schreibt (%2): geben Sie einen neuen oder leeren Ordner an, oder einen, den read geschrieben hat.</translation>
    </message>
    <message>
        <source>Profile %1: the module holds it already, not sent</source>
        <translation>Profil %1: das Modul hat es bereits, nicht gesendet</translation>
    </message>
    <message>
        <source>Try &quot;%1 help %2&quot;.</source>
        <translation>Siehe &quot;%1 help %2&quot;.</translation>
    </message>
    <message>
        <source>The option %1 is given twice.</source>
        <translation>Die Option %1 ist zweimal angegeben.</translation>
    </message>
    <message>
        <source>The option --out needs a folder.</source>
        <translation>Die Option --out braucht einen Ordner.</translation>
    </message>
    <message>
        <source>%1 takes a number of seconds above 0 and at most %2 (a day), not &quot;%3&quot;.</source>
        <translation>%1 braucht eine Anzahl Sekunden über 0 und höchstens %2 (ein Tag), nicht &quot;%3&quot;.</translation>
    </message>
    <message>
        <source>Usage: %1 COMMAND [OPTIONS]
Configures Tonwerk sound-generator modules without a window.

Commands:
  list                        modules and update drives attached, each with its serial number or place
                              (with --probe: article and versions)
  info                        identity, versions, compatibility, status, car, ESM, options,
                              drive-select table
  read --out DIR              every profile as DIR/profile-&lt;n&gt;.zvp exactly as the module sent it,
                              and DIR/settings.json
  write --profile N FILE.zvp  stores profile N from the file (--test: applies it until the
                              ignition is switched off instead)
  set car ID | esm VALUE | selector V1,V2,... | cruise-lever on|off | ignore-drive-select on|off
  apply DIR                   writes what read wrote: settings and every profile file present
  backup                      backs the module&apos;s profiles up; kept until you remove it
  restore BACKUP              stores the profiles of a backup that differ from the module&apos;s
  factory-defaults --yes      the module&apos;s factory defaults; with --profile N those of one profile
  update --online | FILE --yes  firmware update from the update service or from a file
  help [COMMAND]              this text, or the options of one command

Each command takes only its own options (&quot;%1 help COMMAND&quot; lists them) and these:
  --json          one JSON object on standard output (an array of them with --all)
  --lang de|en    language of the messages
  --quiet         errors only on standard error; --verbose: more
  --progress      progress of long waits on standard error even when it is no terminal
  --help, --version
Options of the commands that talk to a module:
  --port PORT     the module&apos;s port, serial number or place (default: the only module attached)
  --all           the command on every attached module in parallel, one summary line each
  --timeout S     how long to wait for each answer of the module, in seconds (default 10)
  --deadline S    how long the whole command may take, in seconds (default: no limit)

Before anything overwrites the module, its profiles are backed up (once per command) into the
folder the window uses, one folder per module; the newest 50 per module are kept. Results go to
standard output as they happen; progress and errors to standard error.

Exit codes: 0 done; 1 the module refused or answered an error; 2 usage, or a file that cannot
be used; 3 no module or port; 4 the link or the network failed, the module did not answer in
time or the deadline passed; 5 incompatible module or application; 130 interrupted (Ctrl+C),
143 terminated.
</source>
        <translation>Aufruf: %1 BEFEHL [OPTIONEN]
Richtet Tonwerk-Soundmodule ohne Fenster ein.

Befehle:
  list                        angeschlossene Module und Update-Laufwerke, je mit Seriennummer oder Steckplatz
                              (mit --probe: Artikel und Versionen)
  info                        Kennung, Versionen, Kompatibilität, Status, Fahrzeug, ESM, Optionen,
                              Fahrmodus-Tabelle
  read --out ORDNER           jedes Profil als ORDNER/profile-&lt;n&gt;.zvp genau wie vom Modul gesendet,
                              und ORDNER/settings.json
  write --profile N DATEI.zvp speichert Profil N aus der Datei (--test: übernimmt es stattdessen bis
                              zum Ausschalten der Zündung)
  set car ID | esm WERT | selector W1,W2,... | cruise-lever on|off | ignore-drive-select on|off
  apply ORDNER                schreibt, was read geschrieben hat: Einstellungen und jede vorhandene Profildatei
  backup                      sichert die Profile des Moduls; sie bleibt, bis Sie sie entfernen
  restore SICHERUNG           speichert die Profile einer Sicherung, die von denen des Moduls abweichen
  factory-defaults --yes      die Werkseinstellungen des Moduls; mit --profile N die eines Profils
  update --online | DATEI --yes  Firmware-Update vom Update-Dienst oder aus einer Datei
  help [BEFEHL]               dieser Text, oder die Optionen eines Befehls

Jeder Befehl nimmt nur seine eigenen Optionen (&quot;%1 help BEFEHL&quot; nennt sie) und diese:
  --json          ein JSON-Objekt auf der Standardausgabe (mit --all eine Liste davon)
  --lang de|en    Sprache der Meldungen
  --quiet         nur Fehler auf der Standardfehlerausgabe; --verbose: mehr
  --progress      Fortschritt langer Wartezeiten auf der Standardfehlerausgabe, auch wenn sie kein Terminal ist
  --help, --version
Optionen der Befehle, die mit einem Modul sprechen:
  --port PORT     Port, Seriennummer oder Steckplatz des Moduls (Vorgabe: das einzige angeschlossene Modul)
  --all           der Befehl auf jedem angeschlossenen Modul gleichzeitig, je eine Zeile
  --timeout S     wie lange auf jede Antwort des Moduls gewartet wird, in Sekunden (Vorgabe 10)
  --deadline S    wie lange der ganze Befehl dauern darf, in Sekunden (Vorgabe: unbegrenzt)

Bevor etwas das Modul überschreibt, werden seine Profile (einmal je Befehl) in den Ordner gesichert,
den das Fenster nutzt, ein Ordner je Modul; die neuesten 50 je Modul bleiben. Ergebnisse gehen sofort
auf die Standardausgabe, Fortschritt und Fehler auf die Standardfehlerausgabe.

Rückgabewerte: 0 erledigt; 1 das Modul hat abgelehnt oder einen Fehler gemeldet; 2 Aufruf, oder
eine Datei, die nicht verwendet werden kann; 3 kein Modul oder Port; 4 die Verbindung oder das Netz
ist gescheitert, das Modul hat nicht rechtzeitig geantwortet oder die Frist ist abgelaufen; 5 Modul
oder Anwendung inkompatibel; 130 unterbrochen (Strg+C), 143 beendet.
</translation>
    </message>
    <message>
        <source>list [--probe]</source>
        <translation>list [--probe]</translation>
    </message>
    <message>
        <source>Lists the modules and update drives attached. --probe asks each module for its article and versions.</source>
        <translation>Listet die angeschlossenen Module und Update-Laufwerke. --probe fragt jedes Modul nach Artikel und Versionen.</translation>
    </message>
    <message>
        <source>info [--port PORT | --all]</source>
        <translation>info [--port PORT | --all]</translation>
    </message>
    <message>
        <source>Shows the module&apos;s identity, versions, compatibility, status, car, ESM, options, drive-select table and profile maps. Changes nothing.</source>
        <translation>Zeigt Kennung, Versionen, Kompatibilität, Status, Fahrzeug, ESM, Optionen, Fahrmodus-Tabelle und Kennfelder des Moduls. Ändert nichts.</translation>
    </message>
    <message>
        <source>read --out DIR [--port PORT | --all]</source>
        <translation>read --out ORDNER [--port PORT | --all]</translation>
    </message>
    <message>
        <source>Writes every profile as DIR/profile-&lt;n&gt;.zvp exactly as the module sent it, and DIR/settings.json. The folder is replaced as a whole, or left as it was when anything fails. With --all one folder per module inside DIR.</source>
        <translation>Schreibt jedes Profil als ORDNER/profile-&lt;n&gt;.zvp genau wie vom Modul gesendet, und ORDNER/settings.json. Der Ordner wird als Ganzes ersetzt, oder bleibt wie er war, wenn etwas scheitert. Mit --all ein Ordner je Modul in ORDNER.</translation>
    </message>
    <message>
        <source>write --profile N FILE.zvp [--test] [--yes] [--port PORT | --all]</source>
        <translation>write --profile N DATEI.zvp [--test] [--yes] [--port PORT | --all]</translation>
    </message>
    <message>
        <source>Stores profile N from the file permanently; with --test it is applied until the ignition is switched off instead. --yes stores a file that leaves maps at their defaults.</source>
        <translation>Speichert Profil N aus der Datei dauerhaft; mit --test wird es stattdessen bis zum Ausschalten der Zündung übernommen. --yes speichert auch eine Datei, die Kennfelder auf ihren Vorgaben lässt.</translation>
    </message>
    <message>
        <source>set car ID | esm VALUE | selector V1,V2,... | cruise-lever on|off | ignore-drive-select on|off</source>
        <translation>set car ID | esm WERT | selector W1,W2,... | cruise-lever on|off | ignore-drive-select on|off</translation>
    </message>
    <message>
        <source>Changes one setting. Car, ESM and drive-select table are stored permanently (the module restarts after a car); the two options hold until the ignition is switched off.</source>
        <translation>Ändert eine Einstellung. Fahrzeug, ESM und Fahrmodus-Tabelle werden dauerhaft gespeichert (nach dem Fahrzeug startet das Modul neu); die beiden Optionen gelten bis zum Ausschalten der Zündung.</translation>
    </message>
    <message>
        <source>apply DIR [--force] [--port PORT | --all]</source>
        <translation>apply ORDNER [--force] [--port PORT | --all]</translation>
    </message>
    <message>
        <source>Writes what read wrote into DIR: the settings and every profile file present, only what differs from the module. A folder read from a module of another article is refused; --force applies it anyway.</source>
        <translation>Schreibt, was read in ORDNER geschrieben hat: die Einstellungen und jede vorhandene Profildatei, nur was vom Modul abweicht. Ein Ordner von einem Modul eines anderen Artikels wird abgelehnt; --force schreibt ihn trotzdem.</translation>
    </message>
    <message>
        <source>backup [--port PORT | --all]</source>
        <translation>backup [--port PORT | --all]</translation>
    </message>
    <message>
        <source>Backs the module&apos;s profiles up; such a backup is kept until you remove it.</source>
        <translation>Sichert die Profile des Moduls; eine solche Sicherung bleibt, bis Sie sie entfernen.</translation>
    </message>
    <message>
        <source>restore BACKUP [--yes] [--port PORT]</source>
        <translation>restore SICHERUNG [--yes] [--port PORT]</translation>
    </message>
    <message>
        <source>Stores the profiles of a backup (its folder, or its folder name) that differ from what the module holds. A backup of another module of the same article needs --yes.</source>
        <translation>Speichert die Profile einer Sicherung (ihr Ordner oder ihr Ordnername), die von denen des Moduls abweichen. Die Sicherung eines anderen Moduls desselben Artikels braucht --yes.</translation>
    </message>
    <message>
        <source>factory-defaults --yes [--profile N] [--port PORT | --all]</source>
        <translation>factory-defaults --yes [--profile N] [--port PORT | --all]</translation>
    </message>
    <message>
        <source>Restores the module&apos;s factory defaults, or those of one profile; the module keeps them permanently.</source>
        <translation>Stellt die Werkseinstellungen des Moduls oder eines Profils wieder her; das Modul behält sie dauerhaft.</translation>
    </message>
    <message>
        <source>update --online | FILE --yes [--force] [--port PORT | --all]</source>
        <translation>update --online | DATEI --yes [--force] [--port PORT | --all]</translation>
    </message>
    <message>
        <source>Installs new firmware from the update service or from a file, also on a module found in update mode. A file whose version is not newer than the module&apos;s is refused without --force.</source>
        <translation>Installiert neue Firmware vom Update-Dienst oder aus einer Datei, auch auf einem Modul im Update-Modus. Eine Datei, deren Version nicht neuer ist als die des Moduls, wird ohne --force abgelehnt.</translation>
    </message>
    <message>
        <source>help [COMMAND]</source>
        <translation>help [BEFEHL]</translation>
    </message>
    <message>
        <source>Shows the program&apos;s help, or the options of one command.</source>
        <translation>Zeigt die Hilfe des Programms oder die Optionen eines Befehls.</translation>
    </message>
    <message>
        <source>Usage: %1 %2</source>
        <translation>Aufruf: %1 %2</translation>
    </message>
    <message>
        <source>Its options: %1</source>
        <translation>Seine Optionen: %1</translation>
    </message>
    <message>
        <source>Options of every command: %1</source>
        <translation>Optionen jedes Befehls: %1</translation>
    </message>
    <message>
        <source>--version stands alone.</source>
        <translation>--version steht allein.</translation>
    </message>
    <message>
        <source>%1 %2, protocol %3 (module software %4.%5 or newer)</source>
        <translation>%1 %2, Protokoll %3 (Modul-Software %4.%5 oder neuer)</translation>
    </message>
    <message>
        <source>help takes one command.</source>
        <translation>help nimmt einen Befehl.</translation>
    </message>
    <message>
        <source>The option %1 does not belong to the command %2.</source>
        <translation>Die Option %1 gehört nicht zum Befehl %2.</translation>
    </message>
    <message>
        <source>%1: waiting for %2 (%3 s)</source>
        <translation>%1: wartet auf %2 (%3 s)</translation>
    </message>
    <message>
        <source>(a change holds until the ignition is switched off)</source>
        <translation>(eine Änderung gilt bis zum Ausschalten der Zündung)</translation>
    </message>
    <message>
        <source>The folder %1 cannot be written: %2</source>
        <translation>Der Ordner %1 kann nicht geschrieben werden: %2</translation>
    </message>
    <message>
        <source>The folder %1 cannot be replaced.</source>
        <translation>Der Ordner %1 kann nicht ersetzt werden.</translation>
    </message>
    <message>
        <source>The old folder %1 could not be removed.</source>
        <translation>Der alte Ordner %1 konnte nicht entfernt werden.</translation>
    </message>
    <message>
        <source>Car: %1 stored permanently, the module restarted</source>
        <translation>Fahrzeug: %1 dauerhaft gespeichert, das Modul ist neu gestartet</translation>
    </message>
    <message>
        <source>The folder was read from a module %1; this module is %2.</source>
        <translation>Der Ordner wurde von einem Modul %1 gelesen; dieses Modul ist %2.</translation>
    </message>
    <message>
        <source>%1 Apply it anyway with --force.</source>
        <translation>%1 Mit --force wird er trotzdem geschrieben.</translation>
    </message>
    <message>
        <source>The module holds the backup&apos;s profiles already; nothing was sent.</source>
        <translation>Das Modul hat die Profile der Sicherung bereits; nichts wurde gesendet.</translation>
    </message>
    <message>
        <source>%1: restored; the module keeps them permanently</source>
        <translation>%1: wiederhergestellt; das Modul behält sie dauerhaft</translation>
    </message>
    <message>
        <source>The firmware file is for module %1; this module is %2. Nothing was changed.</source>
        <translation>Die Firmware-Datei ist für Modul %1; dieses Modul ist %2. Nichts wurde geändert.</translation>
    </message>
    <message>
        <source>The file holds software %1, which the module runs already.</source>
        <translation>Die Datei enthält Software %1, die das Modul bereits hat.</translation>
    </message>
    <message>
        <source>The file holds software %1, older than the %2 the module runs.</source>
        <translation>Die Datei enthält Software %1, älter als die %2 des Moduls.</translation>
    </message>
    <message>
        <source>%1 Nothing was changed; install it anyway with --force.</source>
        <translation>%1 Nichts wurde geändert; mit --force wird sie trotzdem installiert.</translation>
    </message>
    <message>
        <source>%1: installing %2 from the file on the module (it runs %3)</source>
        <translation>%1: installiert %2 aus der Datei auf dem Modul (es hat %3)</translation>
    </message>
    <message>
        <source>The software version of %1 cannot be read (%2); it is installed as it is.</source>
        <translation>Die Software-Version von %1 kann nicht gelesen werden (%2); sie wird so installiert, wie sie ist.</translation>
    </message>
    <message>
        <source>Profiles backed up into %1</source>
        <translation>Profile gesichert in %1</translation>
    </message>
    <message>
        <source>There is no such port.</source>
        <translation>Diesen Port gibt es nicht.</translation>
    </message>
    <message>
        <source>Nothing answered on the port %1 within %2 s: no module seems to be there, or it is switched off.</source>
        <translation>Am Port %1 hat innerhalb von %2 s nichts geantwortet: dort scheint kein Modul zu sein, oder es ist ausgeschaltet.</translation>
    </message>
    <message>
        <source>Nothing answered on the port %1: no module seems to be there, or it is switched off.</source>
        <translation>Am Port %1 hat nichts geantwortet: dort scheint kein Modul zu sein, oder es ist ausgeschaltet.</translation>
    </message>
    <message>
        <source>The time given for the command is over.</source>
        <translation>Die Zeit für den Befehl ist abgelaufen.</translation>
    </message>
</context>
<context>
    <name>zvoSetupSheet</name>
    <message>
        <source>%1 more points</source>
        <translation>%1 weitere Punkte</translation>
    </message>
    <message>
        <source>Drive select</source>
        <translation>Fahrprofilwahl</translation>
    </message>
    <message>
        <source>The sheet could not be drawn (the file or the printer is not available).</source>
        <translation>Das Blatt konnte nicht erstellt werden (die Datei oder der Drucker ist nicht verfügbar).</translation>
    </message>
    <message>
        <source>on</source>
        <translation>an</translation>
    </message>
    <message>
        <source>off</source>
        <translation>aus</translation>
    </message>
    <message>
        <source>Article number</source>
        <translation>Artikelnummer</translation>
    </message>
    <message>
        <source>Software</source>
        <translation>Software</translation>
    </message>
    <message>
        <source>Car</source>
        <translation>Fahrzeug</translation>
    </message>
    <message>
        <source>Cruise-control lever</source>
        <translation>Tempomathebel</translation>
    </message>
    <message>
        <source>Ignore drive select</source>
        <translation>Driveselect ignorieren</translation>
    </message>
    <message>
        <source>Passive</source>
        <translation>Passiv</translation>
    </message>
    <message>
        <source>%1 could not be written: %2</source>
        <translation>%1 konnte nicht geschrieben werden: %2</translation>
    </message>
</context>
<context>
    <name>zvoDeviceIdentity</name>
    <message>
        <source>serial %1</source>
        <translation>Seriennummer %1</translation>
    </message>
    <message>
        <source>place %1</source>
        <translation>Anschluss %1</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>unbekannt</translation>
    </message>
    <message>
        <source>%1, %2</source>
        <translation>%1, %2</translation>
    </message>
</context>
<context>
    <name>zvoConfiguration</name>
    <message>
        <source>it does not exist</source>
        <translation>sie existiert nicht</translation>
    </message>
    <message>
        <source>it is not a regular file of at most 1 MiB</source>
        <translation>sie ist keine gewöhnliche Datei von höchstens 1 MiB</translation>
    </message>
    <message>
        <source>it may not be read (no permission)</source>
        <translation>sie darf nicht gelesen werden (keine Berechtigung)</translation>
    </message>
    <message>
        <source>The service settings %1 cannot be read (%2): the built-in update service address is used.</source>
        <translation>Die Diensteinstellungen %1 können nicht gelesen werden (%2): die eingebaute Adresse des Update-Dienstes wird verwendet.</translation>
    </message>
    <message>
        <source>it is not an INI file</source>
        <translation>sie ist keine INI-Datei</translation>
    </message>
    <message>
        <source>it may not be read</source>
        <translation>sie darf nicht gelesen werden</translation>
    </message>
</context>
<context>
    <name>zvoFirmwareFile</name>
    <message>
        <source>the file is larger than the %1 bytes of the update drive</source>
        <translation>die Datei ist größer als die %1 Bytes des Update-Laufwerks</translation>
    </message>
    <message>
        <source>the file is empty</source>
        <translation>die Datei ist leer</translation>
    </message>
    <message>
        <source>the file is shorter than the %1-byte header of a firmware file: the software version cannot be read from it</source>
        <translation>die Datei ist kürzer als der %1 Bytes lange Kopf einer Firmware-Datei: die Softwareversion lässt sich aus ihr nicht lesen</translation>
    </message>
    <message>
        <source>the file does not start with the header of a firmware file: the software version cannot be read from it</source>
        <translation>die Datei beginnt nicht mit dem Kopf einer Firmware-Datei: die Softwareversion lässt sich aus ihr nicht lesen</translation>
    </message>
    <message>
        <source>the firmware file is shorter than its %1-byte header</source>
        <translation>die Firmware-Datei ist kürzer als ihr %1 Bytes langer Kopf</translation>
    </message>
    <message>
        <source>the firmware file has the unknown format version %1</source>
        <translation>die Firmware-Datei hat die unbekannte Formatversion %1</translation>
    </message>
    <message>
        <source>the firmware file&apos;s header check failed: its header is damaged</source>
        <translation>die Prüfsumme des Kopfes der Firmware-Datei stimmt nicht: ihr Kopf ist beschädigt</translation>
    </message>
    <message>
        <source>the firmware file&apos;s body length %1 does not match the file (%2 bytes after the header): it is cut short or has bytes added</source>
        <translation>die Länge %1 des Inhalts der Firmware-Datei passt nicht zur Datei (%2 Bytes nach dem Kopf): sie ist abgeschnitten oder hat Bytes zu viel</translation>
    </message>
    <message>
        <source>the firmware file&apos;s body check failed: the firmware in it is damaged</source>
        <translation>die Prüfsumme des Inhalts der Firmware-Datei stimmt nicht: die Firmware darin ist beschädigt</translation>
    </message>
    <message>
        <source>the firmware file&apos;s software date %1-%2-%3 is not a real date</source>
        <translation>das Softwaredatum %1-%2-%3 der Firmware-Datei ist kein gültiges Datum</translation>
    </message>
    <message>
        <source>the firmware file&apos;s article number is not terminated: its header is damaged</source>
        <translation>die Artikelnummer der Firmware-Datei ist nicht abgeschlossen: ihr Kopf ist beschädigt</translation>
    </message>
    <message>
        <source>the file cannot be read: %1</source>
        <translation>die Datei kann nicht gelesen werden: %1</translation>
    </message>
</context>
</TS>
