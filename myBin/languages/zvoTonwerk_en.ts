<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>MainWindow</name>
    <message>
        <source>The port is not there (any more).</source>
        <translation>The port is not there (any more).</translation>
    </message>
    <message>
        <source>You have no permission to open it.</source>
        <translation>You have no permission to open it.</translation>
    </message>
    <message>
        <source>The port is busy: another program has it open.</source>
        <translation>The port is busy: another program has it open.</translation>
    </message>
    <message>
        <source>The system says: %1.</source>
        <translation>The system says: %1.</translation>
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
        <translation>&amp;Diagnostics</translation>
    </message>
    <message>
        <source>Device:</source>
        <translation>Device:</translation>
    </message>
    <message>
        <source>&amp;Suchen</source>
        <translation>&amp;Search</translation>
    </message>
    <message>
        <source>&amp;Verbinden</source>
        <translation>&amp;Connect</translation>
    </message>
    <message>
        <source>Artikel-Nummer:</source>
        <translation>Article number:</translation>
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
        <translation>Active profile:</translation>
    </message>
    <message>
        <source>&amp;Werkseinstellungen</source>
        <translation>&amp;Factory Defaults</translation>
    </message>
    <message>
        <source>System-Status:</source>
        <translation>System state:</translation>
    </message>
    <message>
        <source>CAN 1 - Daten</source>
        <translation>CAN 1 - Data</translation>
    </message>
    <message>
        <source>CAN 2 - Daten</source>
        <translation>CAN 2 - Data</translation>
    </message>
    <message>
        <source>ESM</source>
        <translation>ESM</translation>
    </message>
    <message>
        <source>Motordrehzahl</source>
        <translation>RPM - Data</translation>
    </message>
    <message>
        <source>Gaspedalstellung</source>
        <translation>Throttle - Data</translation>
    </message>
    <message>
        <source>Fahrzeug-Geschwindigkeit</source>
        <translation>Speed - Data</translation>
    </message>
    <message>
        <source>Fahrprofil-Info</source>
        <translation>Drive select - Data</translation>
    </message>
    <message>
        <source>Tempomat-Info</source>
        <translation>ACC/CC - Data</translation>
    </message>
    <message>
        <source>Fahrzeug:</source>
        <translation>Car:</translation>
    </message>
    <message>
        <source>Fahrzeug manuell einstellen. Achtung: Sobald das Fahrzeug automatisch erkannt wird, wird dieser Wert im Modul überschrieben.</source>
        <translation>Set up the car manually. Warning: once the car is detected automatically, the module overwrites this setting.</translation>
    </message>
    <message>
        <source>&amp;Fahrzeug Speichern</source>
        <translation>S&amp;ave Car</translation>
    </message>
    <message>
        <source>&amp;ESM Speichern</source>
        <translation>Sa&amp;ve ESM</translation>
    </message>
    <message>
        <source>Komfort Profilselektor</source>
        <translation>Comfort profile selector</translation>
    </message>
    <message>
        <source>Driveselect ignorieren</source>
        <translation>Ignore drive select</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Nur für &lt;span style=&quot; font-weight:600;&quot;&gt;A6 4G, A7 4G, SQ5,SQ7&lt;/span&gt; - bei allen anderen Fahrzeugen hat diese Einstellung keinen Einfluss.&lt;/p&gt;&lt;p&gt;Falls kein Driveselect verbaut ist, muss diese Option aktiviert werden, ansonsten funktioniert das System nicht.&lt;/p&gt;&lt;p&gt;&lt;br/&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Only for &lt;span style=&quot; font-weight:600;&quot;&gt;A6 4G, A7 4G, SQ5,SQ7&lt;/span&gt; - this option has no effect on other cars than listed.&lt;/p&gt;&lt;p&gt;This option must be enabled if no driveselect is installed. Otherwise this system will not work.&lt;/p&gt;&lt;p&gt;&lt;br/&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Tempomathebel</source>
        <translation>Cruise Control Stalk</translation>
    </message>
    <message>
        <source>Selekt&amp;or Speichern</source>
        <translation>Save Se&amp;lector</translation>
    </message>
    <message>
        <source>&amp;Programm</source>
        <translation>&amp;Program</translation>
    </message>
    <message>
        <source>&amp;Sprache</source>
        <translation>&amp;Language</translation>
    </message>
    <message>
        <source>&amp;Beenden</source>
        <translation>&amp;Exit</translation>
    </message>
    <message>
        <source>Applikation beenden</source>
        <translation>Terminate Application</translation>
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
        <translation>A&amp;bout</translation>
    </message>
    <message>
        <source>About</source>
        <translation>About</translation>
    </message>
    <message>
        <source>F1</source>
        <translation>F1</translation>
    </message>
    <message>
        <source>Nach Update suchen</source>
        <translation>Search for Update</translation>
    </message>
    <message>
        <source>Sprache umgestellt zu %1</source>
        <translation>Language set to %1</translation>
    </message>
    <message>
        <source>&lt;p&gt;Are you sure that you want to load the factory defaults of profile %1?&lt;/p&gt;The profile stored in the module is overwritten; the page then shows the defaults.</source>
        <translation>&lt;p&gt;Are you sure that you want to load the factory defaults of profile %1?&lt;/p&gt;The profile stored in the module is overwritten; the page then shows the defaults.</translation>
    </message>
    <message>
        <source>The drive mode that selects this profile. Each mode can select one profile only.</source>
        <translation>The drive mode that selects this profile. Each mode can select one profile only.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; already selects %2: each drive mode can select one profile only.</source>
        <translation>&quot;%1&quot; already selects %2: each drive mode can select one profile only.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; now selects %2, so %3 is unassigned again: each drive mode can select one profile only.</source>
        <translation>&quot;%1&quot; now selects %2, so %3 is unassigned again: each drive mode can select one profile only.</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>How a profile is edited</source>
        <translation>How a profile is edited</translation>
    </message>
    <message>
        <source>Help: editing a profile</source>
        <translation>Help: editing a profile</translation>
    </message>
    <message>
        <source>Neustart erforderlich!</source>
        <translation>Restart required!</translation>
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
        <translation>&lt;p&gt;Configuration tool for the Tonwerk sound module: set up car, ESM and drive profiles, edit the maps and keep the module software up to date.&lt;/p&gt;&lt;p&gt;© Zelvano&lt;/p&gt;</translation>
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
        <translation>Module is in update mode</translation>
    </message>
    <message>
        <source>&lt;p&gt;Module is in update-mode.&lt;br&gt;In order to exit from this mode, please follow these instructions:&lt;/p&gt;&lt;ul&gt;&lt;li&gt;&lt;p&gt;Copy valid firmware to usb drive&lt;/p&gt;&lt;/li&gt;&lt;li&gt;or remove power from module. For this, remove USB cable AND turn off ignition&lt;/li&gt;&lt;/ul&gt;In order to use this application you always need to turn on ignition first and &lt;b&gt;then&lt;/b&gt; connect by USB. Otherwise the module will always start in Updatemode.</source>
        <translation>&lt;p&gt;Module is in update-mode.&lt;br&gt;In order to exit from this mode, please follow these instructions:&lt;/p&gt;&lt;ul&gt;&lt;li&gt;&lt;p&gt;Copy valid firmware to usb drive&lt;/p&gt;&lt;/li&gt;&lt;li&gt;or remove power from module. For this, remove USB cable AND turn off ignition&lt;/li&gt;&lt;/ul&gt;In order to use this application you always need to turn on ignition first and &lt;b&gt;then&lt;/b&gt; connect by USB. Otherwise the module will always start in Updatemode.</translation>
    </message>
    <message>
        <source>Verbunden!</source>
        <translation>Connected!</translation>
    </message>
    <message>
        <source>Verbindung beendet!</source>
        <translation>Connection terminated!</translation>
    </message>
    <message>
        <source>Verbindung zu %1 fehlgeschlagen!</source>
        <translation>Failed to connect to %1!</translation>
    </message>
    <message>
        <source>Kein Gerät gefunden</source>
        <translation>No device detected</translation>
    </message>
    <message>
        <source>Kommunikationsfehler %1</source>
        <translation>Communication error %1</translation>
    </message>
    <message>
        <source>&amp;Verbindung trennen</source>
        <translation>Dis&amp;connect</translation>
    </message>
    <message>
        <source>Werkseinstellungen</source>
        <translation>Factory Defaults</translation>
    </message>
    <message>
        <source>&lt;p&gt;Sind Sie sicher, dass die Werkseinstellungen geladen werden sollen ?&lt;/p&gt;
Alle Einstellungen inkl. Kennfelder werden zurückgesetzt!</source>
        <translation>&lt;p&gt;Are you sure that you want to reset to factory defaults?&lt;/p&gt;
All settings including maps will be reset!</translation>
    </message>
    <message>
        <source>&amp;Ja</source>
        <translation>&amp;Yes</translation>
    </message>
    <message>
        <source>&amp;Nein</source>
        <translation>&amp;No</translation>
    </message>
    <message>
        <source>Funktion abgebrochen</source>
        <translation>Request cancelled</translation>
    </message>
    <message>
        <source>Software update</source>
        <translation>Software update</translation>
    </message>
    <message>
        <source>Are you sure that you want to enter Updatemode ? You need to have a valid firmware.</source>
        <translation>Are you sure that you want to enter update mode? You need a valid firmware file.</translation>
    </message>
    <message>
        <source>The module was removed.</source>
        <translation>The module was removed.</translation>
    </message>
    <message>
        <source>&amp;Backups...</source>
        <translation>&amp;Backups...</translation>
    </message>
    <message>
        <source>The module restarts: waiting for it to come back...</source>
        <translation>The module restarts: waiting for it to come back...</translation>
    </message>
    <message>
        <source>The module restarted and is connected again (%1).</source>
        <translation>The module restarted and is connected again (%1).</translation>
    </message>
    <message numerus="yes">
        <source>The module did not come back within %n second(s) after its restart.
Please check the USB cable and the ignition, then search for the module and connect.</source>
        <translation>
            <numerusform>The module did not come back within %n second after its restart.
Please check the USB cable and the ignition, then search for the module and connect.</numerusform>
            <numerusform>The module did not come back within %n seconds after its restart.
Please check the USB cable and the ignition, then search for the module and connect.</numerusform>
        </translation>
    </message>
    <message>
        <source>The module did not come back.</source>
        <translation>The module did not come back.</translation>
    </message>
    <message>
        <source>The settings could not be read and were set aside as %1; the defaults apply.</source>
        <translation>The settings could not be read and were set aside as %1; the defaults apply.</translation>
    </message>
    <message>
        <source>The settings in %1 could not be read; the defaults apply and nothing is written there.</source>
        <translation>The settings in %1 could not be read; the defaults apply and nothing is written there.</translation>
    </message>
    <message>
        <source>No permission to open %1: it belongs to the group &quot;%2&quot;. Join the group with &quot;sudo usermod -aG %2 $USER&quot;, then log out and in again.</source>
        <translation>No permission to open %1: it belongs to the group &quot;%2&quot;. Join the group with &quot;sudo usermod -aG %2 $USER&quot;, then log out and in again.</translation>
    </message>
    <message>
        <source>Up to date</source>
        <translation>Up to date</translation>
    </message>
    <message>
        <source>The module already runs the software version the update service offers, or a newer one.</source>
        <translation>The module already runs the software version the update service offers, or a newer one.</translation>
    </message>
    <message>
        <source>Choose the firmware for the module</source>
        <translation>Choose the firmware for the module</translation>
    </message>
    <message>
        <source>Firmware (*.zvo *.qlx *.bin);;All files (*)</source>
        <translation>Firmware (*.zvo *.qlx *.bin);;All files (*)</translation>
    </message>
    <message>
        <source>Online-Update</source>
        <translation>Online-Update</translation>
    </message>
    <message>
        <source>&lt;p&gt;Install the software %1 → %2 on the module?&lt;/p&gt;&lt;p&gt;The profiles read from the module are backed up first. The module then restarts as its update drive, takes the new software and restarts again; do not disconnect it until the update has ended.&lt;/p&gt;</source>
        <translation>&lt;p&gt;Install the software %1 → %2 on the module?&lt;/p&gt;&lt;p&gt;The profiles read from the module are backed up first. The module then restarts as its update drive, takes the new software and restarts again; do not disconnect it until the update has ended.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&amp;Install</source>
        <translation>&amp;Install</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Cancel</translation>
    </message>
    <message>
        <source>&lt;p&gt;The module takes the firmware only as &quot;%1&quot; in the root of its drive; a file of another name is ignored.&lt;/p&gt;</source>
        <translation>&lt;p&gt;The module takes the firmware only as &quot;%1&quot; in the root of its drive; a file of another name is ignored.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>Print / PDF…</source>
        <translation>Print / PDF…</translation>
    </message>
    <message>
        <source>Tonwerk %1: set-up</source>
        <translation>Tonwerk %1: set-up</translation>
    </message>
    <message>
        <source>Profile %1</source>
        <translation>Profile %1</translation>
    </message>
    <message>
        <source>There is no profile to print: connect a module or open a profile file.</source>
        <translation>There is no profile to print: connect a module or open a profile file.</translation>
    </message>
    <message>
        <source>Print / PDF</source>
        <translation>Print / PDF</translation>
    </message>
    <message>
        <source>The set-up sheet of %1: as a PDF file or printed?</source>
        <translation>The set-up sheet of %1: as a PDF file or printed?</translation>
    </message>
    <message>
        <source>&amp;PDF file…</source>
        <translation>&amp;PDF file…</translation>
    </message>
    <message>
        <source>P&amp;rint…</source>
        <translation>P&amp;rint…</translation>
    </message>
    <message>
        <source>Set-up sheet written to %1</source>
        <translation>Set-up sheet written to %1</translation>
    </message>
    <message>
        <source>A firmware update of module %1 is running. Another module can be connected once it has ended.</source>
        <translation>A firmware update of module %1 is running. Another module can be connected once it has ended.</translation>
    </message>
    <message>
        <source>The shared settings in %1 cannot be read; they were left as they are and are not used.</source>
        <translation>The shared settings in %1 cannot be read; they were left as they are and are not used.</translation>
    </message>
    <message>
        <source>From the file %1</source>
        <translation>From the file %1</translation>
    </message>
    <message>
        <source>Not connected: as shown on the page, not read from the module now.</source>
        <translation>Not connected: as shown on the page, not read from the module now.</translation>
    </message>
    <message>
        <source>Not stored on the module: this page differs from what the module holds (changed or only tested).</source>
        <translation>Not stored on the module: this page differs from what the module holds (changed or only tested).</translation>
    </message>
</context>
<context>
    <name>zvoRemoteMessage</name>
    <message>
        <source>Datatransfer to ECU</source>
        <translation>Data transfer to the module</translation>
    </message>
    <message>
        <source>All settings were stored temporarily.</source>
        <translation>All settings were stored temporarily.</translation>
    </message>
    <message>
        <source>All settings were stored permanently.</source>
        <translation>All settings were stored permanently.</translation>
    </message>
    <message>
        <source>Profilesettings stored temporarily in ECU.</source>
        <translation>Profile settings stored temporarily in the module.</translation>
    </message>
    <message>
        <source>Factory Defaults</source>
        <translation>Factory Defaults</translation>
    </message>
    <message>
        <source>Factory defaults loaded.</source>
        <translation>Factory defaults loaded.</translation>
    </message>
    <message>
        <source>Error on transfer! Errorcode:</source>
        <translation>Error on transfer! Error code:</translation>
    </message>
    <message>
        <source>&lt;p&gt;&lt;center&gt;&lt;b&gt;Incompatible ECU Software&lt;/b&gt;&lt;/center&gt;&lt;/p&gt;&lt;p&gt;In order to use this application a newer software needs to be installed on the Zelvano ECU..&lt;/p&gt;&lt;p&gt;Current Software: &lt;b&gt;%1.%2&lt;/b&gt;&lt;br/&gt;Required Software: &lt;b&gt;%3.%4&lt;/b&gt;&lt;/p&gt;&lt;p&gt;Updates are only available under this URL:&lt;/p&gt;</source>
        <translation>&lt;p&gt;&lt;center&gt;&lt;b&gt;Incompatible ECU Software&lt;/b&gt;&lt;/center&gt;&lt;/p&gt;&lt;p&gt;In order to use this application a newer software needs to be installed on the Zelvano ECU..&lt;/p&gt;&lt;p&gt;Current Software: &lt;b&gt;%1.%2&lt;/b&gt;&lt;br/&gt;Required Software: &lt;b&gt;%3.%4&lt;/b&gt;&lt;/p&gt;&lt;p&gt;Updates are only available under this URL:&lt;/p&gt;</translation>
    </message>
    <message>
        <source>Start &amp;Onlineupdate</source>
        <translation>Start &amp;online update</translation>
    </message>
    <message>
        <source>Activate &amp;Updatemode</source>
        <translation>Activate &amp;update mode</translation>
    </message>
    <message>
        <source>&lt;p&gt;&lt;center&gt;&lt;b&gt;Application too old&lt;/b&gt;&lt;/center&gt;&lt;/p&gt;&lt;p&gt;A newer version of this application is required in order to be able to connect to this ECU.&lt;/p&gt;&lt;p&gt;Current Software: &lt;b&gt;%1.%2.%3&lt;/b&gt;&lt;br/&gt;Required Software: &lt;b&gt;%4.%5.%6&lt;/b&gt;&lt;/p&gt;&lt;p&gt;Updates are only available under this URL:&lt;/p&gt;</source>
        <translation>&lt;p&gt;&lt;center&gt;&lt;b&gt;Application too old&lt;/b&gt;&lt;/center&gt;&lt;/p&gt;&lt;p&gt;A newer version of this application is required in order to be able to connect to this ECU.&lt;/p&gt;&lt;p&gt;Current Software: &lt;b&gt;%1.%2.%3&lt;/b&gt;&lt;br/&gt;Required Software: &lt;b&gt;%4.%5.%6&lt;/b&gt;&lt;/p&gt;&lt;p&gt;Updates are only available under this URL:&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;font color=red&gt;%1&lt;/font&gt; - Modul passiv!</source>
        <translation>&lt;font color=red&gt;%1&lt;/font&gt; - Module inactive!</translation>
    </message>
    <message>
        <source>No car detected!</source>
        <translation>No car detected!</translation>
    </message>
    <message>
        <source>Connections ok</source>
        <translation>Connections ok</translation>
    </message>
    <message>
        <source>Please check connection to CAN 1&lt;br&gt;</source>
        <translation>Please check connection to CAN 1&lt;br&gt;</translation>
    </message>
    <message>
        <source>Please check connection to CAN 2&lt;br&gt;</source>
        <translation>Please check connection to CAN 2&lt;br&gt;</translation>
    </message>
    <message>
        <source>Please check connection to ESM&lt;br&gt;</source>
        <translation>Please check connection to ESM&lt;br&gt;</translation>
    </message>
    <message>
        <source>Online: </source>
        <translation>Online: </translation>
    </message>
    <message>
        <source>Module: %1</source>
        <translation>Module: %1</translation>
    </message>
    <message>
        <source>Selektor</source>
        <translation>Selector</translation>
    </message>
    <message>
        <source>Passive</source>
        <translation>Passive</translation>
    </message>
    <message>
        <source>Map %1</source>
        <translation>Map %1</translation>
    </message>
    <message>
        <source>%1 u/min</source>
        <translation>%1 rpm</translation>
    </message>
    <message>
        <source>Profildaten exportieren</source>
        <translation>Export profile data</translation>
    </message>
    <message>
        <source>Profildaten importieren</source>
        <translation>Import profile data</translation>
    </message>
    <message>
        <source>Profil %1 exportiert</source>
        <translation>Profile %1 has been exported</translation>
    </message>
    <message>
        <source>Profil %1 importiert</source>
        <translation>Profile %1 has been imported</translation>
    </message>
    <message>
        <source>Fehler beim schreiben von %1:
%2.</source>
        <translation>Write error %1: %2.</translation>
    </message>
    <message>
        <source>Fehler beim lesen von %1:
%2.</source>
        <translation>Error reading %1: %2.</translation>
    </message>
    <message>
        <source>Fehlerhafte oder inkompatible Datei!</source>
        <translation>Incompatible or invalid file!</translation>
    </message>
    <message>
        <source>&amp;stream</source>
        <translation>&amp;stream</translation>
    </message>
    <message>
        <source>&amp;Clear</source>
        <translation>&amp;Clear</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>Daten export</source>
        <translation>Export data</translation>
    </message>
    <message>
        <source>-- Bitte Fahrzeug wählen --</source>
        <translation>-- Please choose a car --</translation>
    </message>
    <message>
        <source>logfile</source>
        <translation>Stream log</translation>
    </message>
    <message>
        <source>Fehler beim schreiben von %1:
%2.</source>
        <comment>stream file</comment>
        <translation>Error writing %1:
%2.</translation>
    </message>
    <message>
        <source>Aktiv</source>
        <translation>Active</translation>
    </message>
    <message>
        <source>Profil aktivieren / deaktivieren</source>
        <translation>Activate / deactivate profile</translation>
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
        <translation>Only for A6 4G, A7 4G, Q5 8R: the engine roars at the first start when the engine is set to dynamic in the drive select menu.</translation>
    </message>
    <message>
        <source>Bei allen anderen Fahrzeugen: Motor dreht beim Starten hoch. Diese Einstellung hat Vorrang zu PowerStart-1.</source>
        <translation>For all other cars: the engine roars at the first start. This setting overrides PowerStart-1.</translation>
    </message>
    <message>
        <source>Unrunder Leerlauf</source>
        <translation>Irregular idle</translation>
    </message>
    <message>
        <source>Im eingestellten Bereich schwankt die Drehzahl maximal um die Y-Amplitude. So wird ein unrunder Motorlauf simuliert.</source>
        <translation>In the set range the rpm fluctuates by at most the y amplitude. This way an irregular idle is simulated.</translation>
    </message>
    <message>
        <source>&amp;Test</source>
        <translation>&amp;Test</translation>
    </message>
    <message>
        <source>Daten werden temporär ins Modul geladen - Nach Zündungswechsel sind die Einstellungen weg.</source>
        <translation>Load data temporarily to module. All modifications are lost after ignition is turned off.</translation>
    </message>
    <message>
        <source>&amp;Sichern</source>
        <translation>&amp;Save</translation>
    </message>
    <message>
        <source>Daten werden permanent ins Modul geladen. Die alten Einstellungen werden überschrieben.</source>
        <translation>Store data permanently to module. Previous settings will be overwritten.</translation>
    </message>
    <message>
        <source>&amp;Laden</source>
        <translation>&amp;Load</translation>
    </message>
    <message>
        <source>Daten aus dem Modul laden</source>
        <translation>Retrieve data from module</translation>
    </message>
    <message>
        <source>&amp;Werkseinstellung Laden</source>
        <translation>Load &amp;Factory Defaults</translation>
    </message>
    <message>
        <source>Werkseinstellungen für dieses Profil laden. Achtung: Die Werte müssen gespeichert werden, sofern diese permanent wiederhergestellt werden sollen.</source>
        <translation>Load the factory defaults of this profile. Attention: to keep them permanently, save them after loading.</translation>
    </message>
    <message>
        <source>Datei &amp;Import</source>
        <translation>File &amp;Import</translation>
    </message>
    <message>
        <source>Profileinstellungen aus Datei importieren.</source>
        <translation>Import profile settings from a file.</translation>
    </message>
    <message>
        <source>Datei &amp;Export</source>
        <translation>File E&amp;xport</translation>
    </message>
    <message>
        <source>Profileinstellungen in Datei speichern.</source>
        <translation>Save profile to file.</translation>
    </message>
    <message>
        <source>U/min Translation</source>
        <translation>rpm translation</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>Volume</translation>
    </message>
    <message>
        <source>Spreizung (unrunder Leerlauf)</source>
        <translation>Spread (irregular idle)</translation>
    </message>
    <message>
        <source>Lastschwankung</source>
        <translation>Irregular load</translation>
    </message>
    <message>
        <source>Lastschwankungen</source>
        <translation>Irregular load</translation>
    </message>
    <message>
        <source>Speed dependent volume adjustment</source>
        <translation>Speed dependent volume adjustment</translation>
    </message>
    <message>
        <source>GALA</source>
        <translation>SDVA</translation>
    </message>
    <message>
        <source>Throttle dependent volume adjustment</source>
        <translation>Throttle dependent volume adjustment</translation>
    </message>
    <message>
        <source>Throttle</source>
        <translation>Throttle</translation>
    </message>
    <message>
        <source>Engine Roar Map</source>
        <translation>Engine Roar Map</translation>
    </message>
    <message>
        <source>Virtual throttle. Please turn on only Ignition!</source>
        <translation>Virtual throttle. For testing, please switch on the ignition only!</translation>
    </message>
    <message>
        <source>Test-Dreh&amp;zahl:</source>
        <translation>Test speed (&amp;rpm):</translation>
    </message>
    <message>
        <source>Engine speed (rpm)</source>
        <translation>Engine speed (rpm)</translation>
    </message>
    <message>
        <source>Output (rpm)</source>
        <translation>Output (rpm)</translation>
    </message>
    <message>
        <source>Volume (%)</source>
        <translation>Volume (%)</translation>
    </message>
    <message>
        <source>Spread (rpm)</source>
        <translation>Spread (rpm)</translation>
    </message>
    <message>
        <source>Fluctuation (%)</source>
        <translation>Fluctuation (%)</translation>
    </message>
    <message>
        <source>Vehicle speed (km/h)</source>
        <translation>Vehicle speed (km/h)</translation>
    </message>
    <message>
        <source>Throttle position (%)</source>
        <translation>Throttle position (%)</translation>
    </message>
    <message>
        <source>Time (ms)</source>
        <translation>Time (ms)</translation>
    </message>
    <message>
        <source>Speed (rpm)</source>
        <translation>Speed (rpm)</translation>
    </message>
    <message>
        <source>&lt;p&gt;&lt;center&gt;Volume map&lt;/center&gt;&lt;/p&gt;&lt;p&gt;Try not to use the &lt;font color=red&gt;&lt;b&gt;red&lt;/b&gt;&lt;/font&gt; marked area . If you still want to use it, the volume will be dropped if the engine RPM lasts more than &lt;font color=red&gt;&lt;b&gt;30&lt;/b&gt;&lt;/font&gt; seconds in this area.. This limitation is &lt;font color=red&gt;&lt;b&gt;required&lt;/b&gt;&lt;/font&gt; otherwise the external noise generator will be damaged.&lt;/p&gt;&lt;p&gt;In order to use this area, set a new spot outside the area and move it into the area.&lt;/p&gt;&lt;p&gt;Left mousebutton: Creates a new spot&lt;br/&gt;Right mousebutton:  Removes existing spot close to the mouse pointer&lt;/p&gt;</source>
        <translation>&lt;p&gt;&lt;center&gt;Volume map&lt;/center&gt;&lt;/p&gt;&lt;p&gt;Try not to use the &lt;font color=red&gt;&lt;b&gt;red&lt;/b&gt;&lt;/font&gt; marked area. If you still use it, the volume is lowered when the engine speed stays in this area for more than &lt;font color=red&gt;&lt;b&gt;30&lt;/b&gt;&lt;/font&gt; seconds. This limitation is &lt;font color=red&gt;&lt;b&gt;required&lt;/b&gt;&lt;/font&gt;, otherwise the external sound actuator will be damaged.&lt;/p&gt;&lt;p&gt;To use this area, set a new point outside the area and drag it into the area.&lt;/p&gt;&lt;p&gt;Left mouse button: creates a new point&lt;br/&gt;Right mouse button: removes the point near the mouse pointer&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;p&gt;This map adjust the overall volume of the module as a function of the vehicle speed.&lt;/p&gt;&lt;p&gt;Warning: This is only supported on vehicles where the speed signal is detected.&lt;/p&gt;&lt;p&gt;If this signal is not supported by your vehicle, please contact us by email: &lt;b&gt;</source>
        <translation>&lt;p&gt;This map adjusts the overall volume of the module as a function of the vehicle speed.&lt;/p&gt;&lt;p&gt;Warning: this is only supported on vehicles where the speed signal is detected.&lt;/p&gt;&lt;p&gt;If this signal is not supported by your vehicle, please contact us by e-mail: &lt;b&gt;</translation>
    </message>
    <message>
        <source>&lt;p&gt;This map adjust the overall volume of the module as a function of the throttle position.&lt;/p&gt;&lt;p&gt;Warning: This is only supported on vehicles where the throttle signal is detected.&lt;/p&gt;&lt;p&gt;If this signal is not supported by your vehicle, please contact us by email: &lt;b&gt;</source>
        <translation>&lt;p&gt;This map adjusts the overall volume of the module as a function of the throttle position.&lt;/p&gt;&lt;p&gt;Warning: this is only supported on vehicles where the throttle signal is detected.&lt;/p&gt;&lt;p&gt;If this signal is not supported by your vehicle, please contact us by e-mail: &lt;b&gt;</translation>
    </message>
    <message>
        <source>&lt;p&gt;This map defines the power start behaviour.&lt;/p&gt;&lt;p&gt;Make sure that powerstart 1 or 2 are enabled. If the car has a delay on ignition line, one should move the map to a later point in order to get proper roar sound. Time is defined in milliseconds&lt;/p&gt;</source>
        <translation>&lt;p&gt;This map defines the power start behaviour.&lt;/p&gt;&lt;p&gt;Make sure that PowerStart-1 or -2 is enabled. If the car switches the ignition line with a delay, move the map to a later time to get a proper roar. The time is in milliseconds.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>looking for %1</source>
        <translation>looking for %1</translation>
    </message>
    <message>
        <source>Using 68924 as update</source>
        <translation>Using 68924 as update</translation>
    </message>
    <message>
        <source>Using 61795 as update</source>
        <translation>Using 61795 as update</translation>
    </message>
    <message>
        <source>No updatefile found. Please contact Zelvano support</source>
        <translation>No update file found. Please contact Zelvano support.</translation>
    </message>
    <message>
        <source>Download failed %1</source>
        <translation>Download failed %1</translation>
    </message>
    <message>
        <source>Download finished</source>
        <translation>Download finished</translation>
    </message>
    <message>
        <source>Waiting for Bootloader</source>
        <translation>Waiting for Bootloader</translation>
    </message>
    <message>
        <source>trying to download firmware...</source>
        <translation>trying to download firmware...</translation>
    </message>
    <message>
        <source>Trying to remove old Firmware [..%1]</source>
        <translation>Trying to remove the old firmware [..%1]</translation>
    </message>
    <message>
        <source>Old Firmware removed [..%1]</source>
        <translation>Old firmware removed [..%1]</translation>
    </message>
    <message>
        <source>New Firmware saved. Trying Reboot.</source>
        <translation>New firmware saved. Trying to restart.</translation>
    </message>
    <message>
        <source>New Firmware cannot be saved!</source>
        <translation>The new firmware cannot be saved!</translation>
    </message>
    <message>
        <source>Update successfull. Done.</source>
        <translation>Update successful. Done.</translation>
    </message>
    <message>
        <source>Reboot failed. Please contact Zelvano Support.</source>
        <translation>Restart failed. Please contact Zelvano support.</translation>
    </message>
    <message>
        <source>No acknowledgement from the module: message for object 0x%1 given up, link reset.</source>
        <translation>No acknowledgement from the module: message for object 0x%1 given up, link reset.</translation>
    </message>
    <message>
        <source>The setting may not have reached the module. Please check the cable and try again.</source>
        <translation>The setting may not have reached the module. Please check the cable and try again.</translation>
    </message>
    <message>
        <source>The profiles could not be backed up: %1</source>
        <translation>The profiles could not be backed up: %1</translation>
    </message>
    <message>
        <source>Comfort profile selector</source>
        <translation>Comfort profile selector</translation>
    </message>
    <message>
        <source>Cruise control stalk</source>
        <translation>Cruise control stalk</translation>
    </message>
    <message>
        <source>Ignore drive select</source>
        <translation>Ignore drive select</translation>
    </message>
    <message>
        <source>Object 0x%1</source>
        <translation>Object 0x%1</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>The profile has too many points to be sent to the module. Please remove points and try again.</source>
        <translation>The profile has too many points to be sent to the module. Please remove points and try again.</translation>
    </message>
    <message>
        <source>An update is already running.</source>
        <translation>An update is already running.</translation>
    </message>
    <message>
        <source>The update was cancelled: module %1, for which the firmware was downloaded, is not connected any more. Nothing was written to a module.</source>
        <translation>The update was cancelled: module %1, for which the firmware was downloaded, is not connected any more. Nothing was written to a module.</translation>
    </message>
</context>
<context>
    <name>BackupsDialog</name>
    <message>
        <source>Backups</source>
        <translation>Backups</translation>
    </message>
    <message>
        <source>Before every store, factory defaults and firmware update the profiles read from the module are saved here. A restored profile fills its page only: nothing is sent to the module until you test or store it.</source>
        <translation>Before every store, factory defaults and firmware update the profiles read from the module are saved here. A restored profile fills its page only: nothing is sent to the module until you test or store it.</translation>
    </message>
    <message>
        <source>Date and time</source>
        <translation>Date and time</translation>
    </message>
    <message>
        <source>Module</source>
        <translation>Module</translation>
    </message>
    <message>
        <source>Taken before</source>
        <translation>Taken before</translation>
    </message>
    <message>
        <source>Profiles</source>
        <translation>Profiles</translation>
    </message>
    <message>
        <source>&amp;Profile:</source>
        <translation>&amp;Profile:</translation>
    </message>
    <message>
        <source>into p&amp;age:</source>
        <translation>into p&amp;age:</translation>
    </message>
    <message>
        <source>&amp;Restore</source>
        <translation>&amp;Restore</translation>
    </message>
    <message>
        <source>a store</source>
        <translation>a store</translation>
    </message>
    <message>
        <source>module factory defaults</source>
        <translation>module factory defaults</translation>
    </message>
    <message>
        <source>profile factory defaults</source>
        <translation>profile factory defaults</translation>
    </message>
    <message>
        <source>a firmware update</source>
        <translation>a firmware update</translation>
    </message>
    <message>
        <source>damaged</source>
        <translation>damaged</translation>
    </message>
    <message>
        <source>No backups yet.</source>
        <translation>No backups yet.</translation>
    </message>
    <message>
        <source>%1: this backup cannot be used (%2).</source>
        <translation>%1: this backup cannot be used (%2).</translation>
    </message>
    <message>
        <source>Profile %1</source>
        <translation>Profile %1</translation>
    </message>
    <message>
        <source>Connect to the module to restore a profile into its page.</source>
        <translation>Connect to the module to restore a profile into its page.</translation>
    </message>
    <message>
        <source>Back up &amp;now</source>
        <translation>Back up &amp;now</translation>
    </message>
    <message>
        <source>Backs the profiles read from the connected module up now. Such a backup is kept until you remove it.</source>
        <translation>Backs the profiles read from the connected module up now. Such a backup is kept until you remove it.</translation>
    </message>
    <message>
        <source>nothing: taken on request</source>
        <translation>nothing: taken on request</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Restore</translation>
    </message>
    <message>
        <source>This backup was taken from another module: %1. The connected module is %2.

Restore its profile %3 into the page anyway?</source>
        <translation>This backup was taken from another module: %1. The connected module is %2.

Restore its profile %3 into the page anyway?</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Cancel</translation>
    </message>
</context>
<context>
    <name>zvoEditing</name>
    <message>
        <source>Nothing was pasted: the clipboard holds %1 characters of text, points are pasted from at most %2.</source>
        <translation>Nothing was pasted: the clipboard holds %1 characters of text, points are pasted from at most %2.</translation>
    </message>
    <message>
        <source>File changed</source>
        <translation>File changed</translation>
    </message>
    <message>
        <source>%1 was changed by another program since this page read or saved it.</source>
        <translation>%1 was changed by another program since this page read or saved it.</translation>
    </message>
    <message>
        <source>Reload shows the file as it is now (the changes on this page are lost). Overwrite replaces the file with this page. Save as writes this page to another file.</source>
        <translation>Reload shows the file as it is now (the changes on this page are lost). Overwrite replaces the file with this page. Save as writes this page to another file.</translation>
    </message>
    <message>
        <source>&amp;Reload</source>
        <translation>&amp;Reload</translation>
    </message>
    <message>
        <source>&amp;Overwrite</source>
        <translation>&amp;Overwrite</translation>
    </message>
    <message>
        <source>Save &amp;as…</source>
        <translation>Save &amp;as…</translation>
    </message>
    <message>
        <source>%1 read again</source>
        <translation>%1 read again</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Edit</translation>
    </message>
    <message>
        <source>&amp;Undo</source>
        <translation>&amp;Undo</translation>
    </message>
    <message>
        <source>&amp;Redo</source>
        <translation>&amp;Redo</translation>
    </message>
    <message>
        <source>Edit %1</source>
        <translation>Edit %1</translation>
    </message>
    <message>
        <source>Switch %1</source>
        <translation>Switch %1</translation>
    </message>
    <message>
        <source>Load profile</source>
        <translation>Load profile</translation>
    </message>
    <message>
        <source>Unsaved changes</source>
        <translation>Unsaved changes</translation>
    </message>
    <message>
        <source>Unsaved changes: %1</source>
        <translation>Unsaved changes: %1</translation>
    </message>
    <message>
        <source>%1: the changes are not stored in the module. Store them first?</source>
        <translation>%1: the changes are not stored in the module. Store them first?</translation>
    </message>
    <message>
        <source>&amp;Save to module</source>
        <translation>&amp;Save to module</translation>
    </message>
    <message>
        <source>&amp;Discard</source>
        <translation>&amp;Discard</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Cancel</translation>
    </message>
    <message>
        <source>&amp;Compare</source>
        <translation>&amp;Compare</translation>
    </message>
    <message>
        <source>Shows the profile stored in the module as a thin curve on every map and lists the differences.</source>
        <translation>Shows the profile stored in the module as a thin curve on every map and lists the differences.</translation>
    </message>
    <message>
        <source>With &amp;file…</source>
        <translation>&amp;With file…</translation>
    </message>
    <message>
        <source>Compares the page with a profile file.</source>
        <translation>Compares the page with a profile file.</translation>
    </message>
    <message>
        <source>Compare with profile file</source>
        <translation>Compare with profile file</translation>
    </message>
    <message>
        <source>The points of this map: type a value to change it, Insert adds a point after the selected one, Delete removes it.</source>
        <translation>The points of this map: type a value to change it, Insert adds a point after the selected one, Delete removes it.</translation>
    </message>
    <message>
        <source>Compared with the profile stored in the module:</source>
        <translation>Compared with the profile stored in the module:</translation>
    </message>
    <message>
        <source>Compared with %1:</source>
        <translation>Compared with %1:</translation>
    </message>
    <message>
        <source>No differences.</source>
        <translation>No differences.</translation>
    </message>
    <message>
        <source>%1: %2 changed, %3 added, %4 removed at x %5</source>
        <translation>%1: %2 changed, %3 added, %4 removed at x %5</translation>
    </message>
    <message>
        <source>Options: %1</source>
        <translation>Options: %1</translation>
    </message>
    <message>
        <source>Line %1: &quot;%2&quot; is not two numbers x and y.</source>
        <translation>Line %1: &quot;%2&quot; is not two numbers x and y.</translation>
    </message>
    <message>
        <source>… and %1 more lines.</source>
        <translation>… and %1 more lines.</translation>
    </message>
    <message>
        <source>Line %1: x %2 was already given in line %3.</source>
        <translation>Line %1: x %2 was already given in line %3.</translation>
    </message>
    <message>
        <source>The clipboard holds no points.</source>
        <translation>The clipboard holds no points.</translation>
    </message>
    <message>
        <source>Nothing was pasted: the map would have %1 points, it holds at most %2.</source>
        <translation>Nothing was pasted: the map would have %1 points, it holds at most %2.</translation>
    </message>
    <message>
        <source>Paste profile</source>
        <translation>Paste profile</translation>
    </message>
    <message>
        <source>Copy profile</source>
        <translation>Copy profile</translation>
    </message>
    <message>
        <source>Set y</source>
        <translation>Set y</translation>
    </message>
    <message>
        <source>Sets y of the selected points to the value.</source>
        <translation>Sets y of the selected points to the value.</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>Adds the value to y of the selected points (a negative value subtracts).</source>
        <translation>Adds the value to y of the selected points (a negative value subtracts).</translation>
    </message>
    <message>
        <source>× %</source>
        <translation>× %</translation>
    </message>
    <message>
        <source>Multiplies y of the selected points by the value in percent.</source>
        <translation>Multiplies y of the selected points by the value in percent.</translation>
    </message>
    <message>
        <source>Smooth</source>
        <translation>Smooth</translation>
    </message>
    <message>
        <source>Each selected point between the first and the last selected one takes the average of itself and its two neighbours.</source>
        <translation>Each selected point between the first and the last selected one takes the average of itself and its two neighbours.</translation>
    </message>
    <message>
        <source>Interpolate</source>
        <translation>Interpolate</translation>
    </message>
    <message>
        <source>Puts the selected points on the straight line between the first and the last selected point.</source>
        <translation>Puts the selected points on the straight line between the first and the last selected point.</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Removes the selected points (the first and the last point of the map stay).</source>
        <translation>Removes the selected points (the first and the last point of the map stay).</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>Copies the selected points (all of them when none is selected) as lines &quot;x&lt;Tab&gt;y&quot; (Ctrl+C).</source>
        <translation>Copies the selected points (all of them when none is selected) as lines &quot;x&lt;Tab&gt;y&quot; (Ctrl+C).</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>Paste</translation>
    </message>
    <message>
        <source>Pastes lines &quot;x&lt;Tab&gt;y&quot; from the clipboard: they replace the points between their first and last x (Ctrl+V).</source>
        <translation>Pastes lines &quot;x&lt;Tab&gt;y&quot; from the clipboard: they replace the points between their first and last x (Ctrl+V).</translation>
    </message>
    <message>
        <source>Profile</source>
        <translation>Profile</translation>
    </message>
    <message>
        <source>Copies the whole profile, or pastes one onto this page.</source>
        <translation>Copies the whole profile, or pastes one onto this page.</translation>
    </message>
    <message>
        <source>The value for &quot;Set y&quot;, &quot;Add&quot; and &quot;× %&quot;.</source>
        <translation>The value for &quot;Set y&quot;, &quot;Add&quot; and &quot;× %&quot;.</translation>
    </message>
    <message>
        <source>Nothing changed.</source>
        <translation>Nothing changed.</translation>
    </message>
    <message>
        <source>Select at least three points for this.</source>
        <translation>Select at least three points for this.</translation>
    </message>
    <message>
        <source>Select points first (click, Ctrl+drag a frame, Ctrl+A).</source>
        <translation>Select points first (click, Ctrl+drag a frame, Ctrl+A).</translation>
    </message>
    <message>
        <source>Nothing was pasted. Each line must be &quot;x&lt;Tab&gt;y&quot; with two numbers:</source>
        <translation>Nothing was pasted. Each line must be &quot;x&lt;Tab&gt;y&quot; with two numbers:</translation>
    </message>
    <message>
        <source>Paste points</source>
        <translation>Paste points</translation>
    </message>
    <message>
        <source>The clipboard holds no profile. Copy one with &quot;Profile&quot; → &quot;Copy profile&quot; first.</source>
        <translation>The clipboard holds no profile. Copy one with &quot;Profile&quot; → &quot;Copy profile&quot; first.</translation>
    </message>
    <message>
        <source>%1: %2 points, at most %3</source>
        <translation>%1: %2 points, at most %3</translation>
    </message>
    <message>
        <source>Nothing was pasted: %1.</source>
        <translation>Nothing was pasted: %1.</translation>
    </message>
    <message>
        <source>Profile copied.</source>
        <translation>Profile copied.</translation>
    </message>
    <message>
        <source>Profile pasted.</source>
        <translation>Profile pasted.</translation>
    </message>
    <message numerus="yes">
        <source>%n point(s) deleted.</source>
        <translation>
            <numerusform>%n point deleted.</numerusform>
            <numerusform>%n points deleted.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n end point(s) kept (they cannot be removed).</source>
        <translation>
            <numerusform>%n end point kept (it cannot be removed).</numerusform>
            <numerusform>%n end points kept (they cannot be removed).</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n point(s) changed.</source>
        <translation>
            <numerusform>%n point changed.</numerusform>
            <numerusform>%n points changed.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n point(s) clamped (limits, spacing, end points).</source>
        <translation>
            <numerusform>%n point clamped (limits, spacing, end points).</numerusform>
            <numerusform>%n points clamped (limits, spacing, end points).</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n point(s) copied.</source>
        <translation>
            <numerusform>%n point copied.</numerusform>
            <numerusform>%n points copied.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n point(s) pasted.</source>
        <translation>
            <numerusform>%n point pasted.</numerusform>
            <numerusform>%n points pasted.</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 (not connected)</source>
        <translation>%1 (not connected)</translation>
    </message>
    <message>
        <source>%1: the changes are not stored anywhere.</source>
        <translation>%1: the changes are not stored anywhere.</translation>
    </message>
    <message>
        <source>Close this page</source>
        <translation>Close this page</translation>
    </message>
    <message>
        <source>The module is back. %1: the changes made before it went are not stored in it. Store them now?</source>
        <translation>The module is back. %1: the changes made before it went are not stored in it. Store them now?</translation>
    </message>
    <message>
        <source>&amp;Store</source>
        <translation>&amp;Store</translation>
    </message>
    <message>
        <source>&amp;Not now</source>
        <translation>&amp;Not now</translation>
    </message>
    <message>
        <source>%1 written to %2</source>
        <translation>%1 written to %2</translation>
    </message>
    <message>
        <source>%1: the changes are not saved. Save them first?</source>
        <translation>%1: the changes are not saved. Save them first?</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Save</translation>
    </message>
    <message>
        <source>Send to module…</source>
        <translation>Send to module…</translation>
    </message>
    <message>
        <source>Open profile…</source>
        <translation>Open profile…</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Save as…</source>
        <translation>Save as…</translation>
    </message>
    <message>
        <source>Open profile</source>
        <translation>Open profile</translation>
    </message>
    <message>
        <source>Save profile as</source>
        <translation>Save profile as</translation>
    </message>
    <message>
        <source>Send to module</source>
        <translation>Send to module</translation>
    </message>
    <message>
        <source>Profile %1</source>
        <translation>Profile %1</translation>
    </message>
    <message>
        <source>Into the module's &amp;profile:</source>
        <translation>Into the module's &amp;profile:</translation>
    </message>
    <message>
        <source>&amp;Test</source>
        <translation>&amp;Test</translation>
    </message>
    <message>
        <source>%1: the module has no such map.</source>
        <translation>%1: the module has no such map.</translation>
    </message>
    <message>
        <source>%1: %2 points, the module takes at most %3.</source>
        <translation>%1: %2 points, the module takes at most %3.</translation>
    </message>
    <message>
        <source>Switches the module does not have: %1.</source>
        <translation>Switches the module does not have: %1.</translation>
    </message>
    <message>
        <source>%1: the point at x %2 lies outside the map&apos;s limits (x %3 to %4, y %5 to %6).</source>
        <translation>%1: the point at x %2 lies outside the map&apos;s limits (x %3 to %4, y %5 to %6).</translation>
    </message>
    <message>
        <source>%1: the point at x %2 and the next lie closer than %3 apart.</source>
        <translation>%1: the point at x %2 and the next lie closer than %3 apart.</translation>
    </message>
    <message>
        <source>%1: an end point lies at x %2; the map keeps it at x %3.</source>
        <translation>%1: an end point lies at x %2; the map keeps it at x %3.</translation>
    </message>
    <message>
        <source>The profile holds no points.</source>
        <translation>The profile holds no points.</translation>
    </message>
    <message>
        <source>The profile has more points than a profile message can carry.</source>
        <translation>The profile has more points than a profile message can carry.</translation>
    </message>
    <message>
        <source>Nothing was sent. The module cannot take everything of %1:</source>
        <translation>Nothing was sent. The module cannot take everything of %1:</translation>
    </message>
    <message>
        <source>Apply %1</source>
        <translation>Apply %1</translation>
    </message>
    <message>
        <source>Apply switches</source>
        <translation>Apply switches</translation>
    </message>
    <message>
        <source>Double-click or "Apply" takes this into the page.</source>
        <translation>Double-click or "Apply" takes this into the page.</translation>
    </message>
    <message>
        <source>&amp;Apply</source>
        <translation>&amp;Apply</translation>
    </message>
    <message>
        <source>Takes the difference selected into the page.</source>
        <translation>Takes the difference selected into the page.</translation>
    </message>
    <message>
        <source>Module:</source>
        <translation>Module:</translation>
    </message>
</context>
<context>
    <name>zvoCommandLine</name>
    <message>
        <source>Usage: %1 [options]</source>
        <translation>Usage: %1 [options]</translation>
    </message>
    <message>
        <source>Configuration tool for the Tonwerk sound-generator module.</source>
        <translation>Configuration tool for the Tonwerk sound-generator module.</translation>
    </message>
    <message>
        <source>Options:</source>
        <translation>Options:</translation>
    </message>
    <message>
        <source>Shows this help and exits.</source>
        <translation>Shows this help and exits.</translation>
    </message>
    <message>
        <source>Shows the program's version and exits.</source>
        <translation>Shows the program's version and exits.</translation>
    </message>
    <message>
        <source>Starts in this language without changing the stored choice.</source>
        <translation>Starts in this language without changing the stored choice.</translation>
    </message>
    <message>
        <source>Try &quot;%1 --help&quot;.</source>
        <translation>Try &quot;%1 --help&quot;.</translation>
    </message>
    <message>
        <source>Unexpected argument: %1</source>
        <translation>Unexpected argument: %1</translation>
    </message>
    <message>
        <source>Unknown language &quot;%1&quot;; choose one of: %2.</source>
        <translation>Unknown language &quot;%1&quot;; choose one of: %2.</translation>
    </message>
    <message>
        <source>Usage: %1 [options] [profile files]</source>
        <translation>Usage: %1 [options] [profile files]</translation>
    </message>
</context>
<context>
    <name>onlineupdate</name>
    <message>
        <source>its certificate has expired</source>
        <translation>its certificate has expired</translation>
    </message>
    <message>
        <source>its certificate is not valid yet</source>
        <translation>its certificate is not valid yet</translation>
    </message>
    <message>
        <source>its certificate is self-signed and not trusted</source>
        <translation>its certificate is self-signed and not trusted</translation>
    </message>
    <message>
        <source>its certificate is not from a trusted authority</source>
        <translation>its certificate is not from a trusted authority</translation>
    </message>
    <message>
        <source>its certificate is made out to another host name</source>
        <translation>its certificate is made out to another host name</translation>
    </message>
    <message>
        <source>its certificate has been revoked</source>
        <translation>its certificate has been revoked</translation>
    </message>
    <message>
        <source>the transfer did not end within %1 seconds</source>
        <translation>the transfer did not end within %1 seconds</translation>
    </message>
    <message>
        <source>the server sent nothing for %1 seconds</source>
        <translation>the server sent nothing for %1 seconds</translation>
    </message>
    <message>
        <source>the update service could not be reached safely: %1</source>
        <translation>the update service could not be reached safely: %1</translation>
    </message>
    <message>
        <source>the download ended after %1 of %2 bytes (server status %3)</source>
        <translation>the download ended after %1 of %2 bytes (server status %3)</translation>
    </message>
    <message>
        <source>the server answered %1</source>
        <translation>the server answered %1</translation>
    </message>
    <message>
        <source>An update is already running.</source>
        <translation>An update is already running.</translation>
    </message>
    <message>
        <source>no update drive is waiting for a file</source>
        <translation>no update drive is waiting for a file</translation>
    </message>
    <message>
        <source>it is not a regular file</source>
        <translation>it is not a regular file</translation>
    </message>
    <message>
        <source>the file is larger than the update drive (%1 bytes)</source>
        <translation>the file is larger than the update drive (%1 bytes)</translation>
    </message>
    <message>
        <source>The file %1 cannot be used: %2</source>
        <translation>The file %1 cannot be used: %2</translation>
    </message>
    <message>
        <source>Copying %1 (%2 bytes) onto the update drive.</source>
        <translation>Copying %1 (%2 bytes) onto the update drive.</translation>
    </message>
    <message>
        <source>No firmware file was copied. The module stays in update mode: copy a firmware for it onto its update drive as &quot;%1&quot;, or remove power from the module (USB cable and ignition).</source>
        <translation>No firmware file was copied. The module stays in update mode: copy a firmware for it onto its update drive as &quot;%1&quot;, or remove power from the module (USB cable and ignition).</translation>
    </message>
    <message>
        <source>The update drive of the module is ready. Choose the firmware file: it is copied onto the drive as &quot;%1&quot;.</source>
        <translation>The update drive of the module is ready. Choose the firmware file: it is copied onto the drive as &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>The module restarted as its update drive again without installing the firmware. Please disconnect the module, connect it again and repeat the update. If it fails again, please contact Zelvano support.</source>
        <translation>The module restarted as its update drive again without installing the firmware. Please disconnect the module, connect it again and repeat the update. If it fails again, please contact Zelvano support.</translation>
    </message>
    <message>
        <source>The module restarted as its update drive without installing the firmware. The firmware is written once more.</source>
        <translation>The module restarted as its update drive without installing the firmware. The firmware is written once more.</translation>
    </message>
    <message>
        <source>The module is back. Checking its software version...</source>
        <translation>The module is back. Checking its software version...</translation>
    </message>
    <message>
        <source>The update did not take: the module runs software %1, not the installed %2. Please disconnect the module, connect it again and repeat the update. If it fails again, please contact Zelvano support.</source>
        <translation>The update did not take: the module runs software %1, not the installed %2. Please disconnect the module, connect it again and repeat the update. If it fails again, please contact Zelvano support.</translation>
    </message>
    <message>
        <source>The module runs software %1, the same version as before the update: the chosen file was not installed. Please repeat the update with a firmware for this module, or contact Zelvano support.</source>
        <translation>The module runs software %1, the same version as before the update: the chosen file was not installed. Please repeat the update with a firmware for this module, or contact Zelvano support.</translation>
    </message>
    <message>
        <source>The module runs software %1.</source>
        <translation>The module runs software %1.</translation>
    </message>
    <message>
        <source>The module is back but did not name its software version within %1 seconds. Please connect to it and check the software version shown.</source>
        <translation>The module is back but did not name its software version within %1 seconds. Please connect to it and check the software version shown.</translation>
    </message>
    <message>
        <source>%1 update drives are attached, and it cannot be told which one is this module&apos;s. Waiting until only one is left.</source>
        <translation>%1 update drives are attached, and it cannot be told which one is this module&apos;s. Waiting until only one is left.</translation>
    </message>
    <message>
        <source>no module model was given</source>
        <translation>no module model was given</translation>
    </message>
    <message>
        <source>the update service's list of firmware has not been received</source>
        <translation>the update service's list of firmware has not been received</translation>
    </message>
    <message>
        <source>the update service offers no firmware for module %1</source>
        <translation>the update service offers no firmware for module %1</translation>
    </message>
    <message>
        <source>the update service names the address &quot;%1&quot; for the firmware, which is not allowed</source>
        <translation>the update service names the address &quot;%1&quot; for the firmware, which is not allowed</translation>
    </message>
    <message>
        <source>the downloaded firmware was not installed; nothing was written to a module</source>
        <translation>the downloaded firmware was not installed; nothing was written to a module</translation>
    </message>
    <message>
        <source>the update was cancelled before anything was written to the module</source>
        <translation>the update was cancelled before anything was written to the module</translation>
    </message>
    <message>
        <source>the update was cancelled after the firmware was written onto the module's update drive: the module installs it and restarts by itself; check its software version once it is back</source>
        <translation>the update was cancelled after the firmware was written onto the module's update drive: the module installs it and restarts by itself; check its software version once it is back</translation>
    </message>
    <message>
        <source>the update was cancelled before a new firmware was written: the module may be in update mode (its update drive). Copy a firmware for it onto that drive as &quot;%1&quot;, or remove power from the module (USB cable and ignition)</source>
        <translation>the update was cancelled before a new firmware was written: the module may be in update mode (its update drive). Copy a firmware for it onto that drive as &quot;%1&quot;, or remove power from the module (USB cable and ignition)</translation>
    </message>
</context>
<context>
    <name>zvoCli</name>
    <message>
        <source>Modules attached: %1.</source>
        <translation>Modules attached: %1.</translation>
    </message>
    <message>
        <source>the port to open</source>
        <translation>the port to open</translation>
    </message>
    <message>
        <source>The port %1 could not be opened.</source>
        <translation>The port %1 could not be opened.</translation>
    </message>
    <message>
        <source>No permission to open %1: it belongs to the group &quot;%2&quot;. Join the group with &quot;sudo usermod -aG %2 $USER&quot;, then log out and in again.</source>
        <translation>No permission to open %1: it belongs to the group &quot;%2&quot;. Join the group with &quot;sudo usermod -aG %2 $USER&quot;, then log out and in again.</translation>
    </message>
    <message>
        <source>The connection to the module was lost: %1</source>
        <translation>The connection to the module was lost: %1</translation>
    </message>
    <message>
        <source>the module&apos;s identity</source>
        <translation>the module&apos;s identity</translation>
    </message>
    <message>
        <source>The profiles could not be backed up: %1</source>
        <translation>The profiles could not be backed up: %1</translation>
    </message>
    <message>
        <source>The message for object 0x%1 could not be queued.</source>
        <translation>The message for object 0x%1 could not be queued.</translation>
    </message>
    <message>
        <source>the module&apos;s confirmation</source>
        <translation>the module&apos;s confirmation</translation>
    </message>
    <message>
        <source>the module to restart</source>
        <translation>the module to restart</translation>
    </message>
    <message>
        <source>the module to take the message</source>
        <translation>the module to take the message</translation>
    </message>
    <message>
        <source>No answer from the module within %1 s (waiting for %2).</source>
        <translation>No answer from the module within %1 s (waiting for %2).</translation>
    </message>
    <message>
        <source>No acknowledgement from the module: the message for object 0x%1 was given up.</source>
        <translation>No acknowledgement from the module: the message for object 0x%1 was given up.</translation>
    </message>
    <message>
        <source>The module runs software %1.%2; this program needs %3.%4 or newer.</source>
        <translation>The module runs software %1.%2; this program needs %3.%4 or newer.</translation>
    </message>
    <message>
        <source>The module requires application %1.%2.%3 or newer; this is %4.</source>
        <translation>The module requires application %1.%2.%3 or newer; this is %4.</translation>
    </message>
    <message>
        <source>applied until the ignition is switched off</source>
        <translation>applied until the ignition is switched off</translation>
    </message>
    <message>
        <source>stored permanently</source>
        <translation>stored permanently</translation>
    </message>
    <message>
        <source>the module could not store it (code 6, %1, %2)</source>
        <translation>the module could not store it (code 6, %1, %2)</translation>
    </message>
    <message>
        <source>refused by the module: malformed data (record %1)</source>
        <translation>refused by the module: malformed data (record %1)</translation>
    </message>
    <message>
        <source>refused by the module: value out of range (value %1)</source>
        <translation>refused by the module: value out of range (value %1)</translation>
    </message>
    <message>
        <source>refused by the module: a drive-select mode given twice (row %1)</source>
        <translation>refused by the module: a drive-select mode given twice (row %1)</translation>
    </message>
    <message>
        <source>refused by the module: not available for the selected car</source>
        <translation>refused by the module: not available for the selected car</translation>
    </message>
    <message>
        <source>refused by the module (code 4, %1, %2)</source>
        <translation>refused by the module (code 4, %1, %2)</translation>
    </message>
    <message>
        <source>unknown answer of the module (code %1, %2, %3)</source>
        <translation>unknown answer of the module (code %1, %2, %3)</translation>
    </message>
    <message>
        <source>volume</source>
        <translation>volume</translation>
    </message>
    <message>
        <source>rpm translation</source>
        <translation>rpm translation</translation>
    </message>
    <message>
        <source>irregular run</source>
        <translation>irregular run</translation>
    </message>
    <message>
        <source>speed-dependent volume</source>
        <translation>speed-dependent volume</translation>
    </message>
    <message>
        <source>engine roar</source>
        <translation>engine roar</translation>
    </message>
    <message>
        <source>load fluctuation</source>
        <translation>load fluctuation</translation>
    </message>
    <message>
        <source>throttle-dependent volume</source>
        <translation>throttle-dependent volume</translation>
    </message>
    <message>
        <source>the %1 map has %2 points, the module takes at most %3</source>
        <translation>the %1 map has %2 points, the module takes at most %3</translation>
    </message>
    <message>
        <source>the file holds a %1 map, which the module does not offer</source>
        <translation>the file holds a %1 map, which the module does not offer</translation>
    </message>
    <message>
        <source>the profile has too many points to be sent to the module</source>
        <translation>the profile has too many points to be sent to the module</translation>
    </message>
    <message>
        <source>the profile holds no points</source>
        <translation>the profile holds no points</translation>
    </message>
    <message>
        <source>Profile %1: the module has no such profile.</source>
        <translation>Profile %1: the module has no such profile.</translation>
    </message>
    <message>
        <source>Profile %1: the module did not say which maps it offers.</source>
        <translation>Profile %1: the module did not say which maps it offers.</translation>
    </message>
    <message>
        <source>Profile %1 was not sent: %2.</source>
        <translation>Profile %1 was not sent: %2.</translation>
    </message>
    <message>
        <source>Profile %1 was not sent. %2</source>
        <translation>Profile %1 was not sent. %2</translation>
    </message>
    <message>
        <source>Profile %1: %2</source>
        <translation>Profile %1: %2</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>the module&apos;s table has %1 rows, %2 values were given</source>
        <translation>the module&apos;s table has %1 rows, %2 values were given</translation>
    </message>
    <message>
        <source>mode %1 (row %2) is not one of the car&apos;s modes %3</source>
        <translation>mode %1 (row %2) is not one of the car&apos;s modes %3</translation>
    </message>
    <message>
        <source>mode %1 is given to two rows (row %2)</source>
        <translation>mode %1 is given to two rows (row %2)</translation>
    </message>
    <message>
        <source>Try &quot;%1 --help&quot;.</source>
        <translation>Try &quot;%1 --help&quot;.</translation>
    </message>
    <message>
        <source>The option %1 needs a value.</source>
        <translation>The option %1 needs a value.</translation>
    </message>
    <message>
        <source>The option %1 takes no value.</source>
        <translation>The option %1 takes no value.</translation>
    </message>
    <message>
        <source>The option --port needs a port name.</source>
        <translation>The option --port needs a port name.</translation>
    </message>
    <message>
        <source>The language must be de or en, not &quot;%1&quot;.</source>
        <translation>The language must be de or en, not &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>The profile must be a number from 1 to 6, not &quot;%1&quot;.</source>
        <translation>The profile must be a number from 1 to 6, not &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>Unknown option %1.</source>
        <translation>Unknown option %1.</translation>
    </message>
    <message>
        <source>No command given.</source>
        <translation>No command given.</translation>
    </message>
    <message>
        <source>Unknown command &quot;%1&quot;.</source>
        <translation>Unknown command &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>--all and --port exclude each other.</source>
        <translation>--all and --port exclude each other.</translation>
    </message>
    <message>
        <source>No module is attached.</source>
        <translation>No module is attached.</translation>
    </message>
    <message>
        <source>%1 modules are attached (%2): choose one with --port, or use --all.</source>
        <translation>%1 modules are attached (%2): choose one with --port, or use --all.</translation>
    </message>
    <message>
        <source>Too many arguments for %1.</source>
        <translation>Too many arguments for %1.</translation>
    </message>
    <message>
        <source>read needs --out DIR.</source>
        <translation>read needs --out DIR.</translation>
    </message>
    <message>
        <source>write needs --profile N.</source>
        <translation>write needs --profile N.</translation>
    </message>
    <message>
        <source>write needs one profile file.</source>
        <translation>write needs one profile file.</translation>
    </message>
    <message>
        <source>%1 cannot be used: %2</source>
        <translation>%1 cannot be used: %2</translation>
    </message>
    <message>
        <source>set needs a setting and a value.</source>
        <translation>set needs a setting and a value.</translation>
    </message>
    <message>
        <source>The car id must be a number from 1 to 65533, not &quot;%1&quot;.</source>
        <translation>The car id must be a number from 1 to 65533, not &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>The ESM value must be a number from 0 to 254, not &quot;%1&quot;.</source>
        <translation>The ESM value must be a number from 0 to 254, not &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>The drive-select values must be numbers from 0 to 255, not &quot;%1&quot;.</source>
        <translation>The drive-select values must be numbers from 0 to 255, not &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>%1 takes on or off, not &quot;%2&quot;.</source>
        <translation>%1 takes on or off, not &quot;%2&quot;.</translation>
    </message>
    <message>
        <source>Unknown setting &quot;%1&quot;: car, esm, selector, cruise-lever or ignore-drive-select.</source>
        <translation>Unknown setting &quot;%1&quot;: car, esm, selector, cruise-lever or ignore-drive-select.</translation>
    </message>
    <message>
        <source>apply needs the folder that read wrote.</source>
        <translation>apply needs the folder that read wrote.</translation>
    </message>
    <message>
        <source>%1 cannot be read: %2</source>
        <translation>%1 cannot be read: %2</translation>
    </message>
    <message>
        <source>%1 is not a settings file of %2.</source>
        <translation>%1 is not a settings file of %2.</translation>
    </message>
    <message>
        <source>restore needs a backup: its folder, or its folder name.</source>
        <translation>restore needs a backup: its folder, or its folder name.</translation>
    </message>
    <message>
        <source>%1 is no backup folder.</source>
        <translation>%1 is no backup folder.</translation>
    </message>
    <message>
        <source>factory-defaults overwrites the module: confirm it with --yes.</source>
        <translation>factory-defaults overwrites the module: confirm it with --yes.</translation>
    </message>
    <message>
        <source>update needs --online or a firmware file.</source>
        <translation>update needs --online or a firmware file.</translation>
    </message>
    <message>
        <source>update replaces the module&apos;s firmware: confirm it with --yes.</source>
        <translation>update replaces the module&apos;s firmware: confirm it with --yes.</translation>
    </message>
    <message>
        <source>update needs one firmware file.</source>
        <translation>update needs one firmware file.</translation>
    </message>
    <message>
        <source>%1 is no firmware: it must hold 1 to %2 bytes.</source>
        <translation>%1 is no firmware: it must hold 1 to %2 bytes.</translation>
    </message>
    <message>
        <source>module  %1</source>
        <translation>module  %1</translation>
    </message>
    <message>
        <source>update drive  %1 (%2)</source>
        <translation>update drive  %1 (%2)</translation>
    </message>
    <message>
        <source>No module and no update drive is attached.</source>
        <translation>No module and no update drive is attached.</translation>
    </message>
    <message>
        <source>done</source>
        <translation>done</translation>
    </message>
    <message>
        <source>ok</source>
        <translation>ok</translation>
    </message>
    <message>
        <source>failed (%1)</source>
        <translation>failed (%1)</translation>
    </message>
    <message>
        <source>Port:                 %1</source>
        <translation>Port:                 %1</translation>
    </message>
    <message>
        <source>Article:              %1</source>
        <translation>Article:              %1</translation>
    </message>
    <message>
        <source>Software:             %1 of %2</source>
        <translation>Software:             %1 of %2</translation>
    </message>
    <message>
        <source>Requires application: %1 of %2</source>
        <translation>Requires application: %1 of %2</translation>
    </message>
    <message>
        <source>Compatible:           %1</source>
        <translation>Compatible:           %1</translation>
    </message>
    <message>
        <source>yes</source>
        <translation>yes</translation>
    </message>
    <message>
        <source>no: %1</source>
        <translation>no: %1</translation>
    </message>
    <message>
        <source>software %1</source>
        <translation>software %1</translation>
    </message>
    <message>
        <source>Car:                  %1</source>
        <translation>Car:                  %1</translation>
    </message>
    <message>
        <source>none detected</source>
        <translation>none detected</translation>
    </message>
    <message>
        <source>no</source>
        <translation>no</translation>
    </message>
    <message>
        <source>Connections:          ESM %1, CAN 1 %2, CAN 2 %3</source>
        <translation>Connections:          ESM %1, CAN 1 %2, CAN 2 %3</translation>
    </message>
    <message>
        <source>Signals:              throttle %1, rpm %2, drive select %3, cruise-control lever %4, speed %5</source>
        <translation>Signals:              throttle %1, rpm %2, drive select %3, cruise-control lever %4, speed %5</translation>
    </message>
    <message>
        <source>, car %1</source>
        <translation>, car %1</translation>
    </message>
    <message>
        <source>Active profile:       %1</source>
        <translation>Active profile:       %1</translation>
    </message>
    <message>
        <source>0 (module passive)</source>
        <translation>0 (module passive)</translation>
    </message>
    <message>
        <source>Supported cars:       %1</source>
        <translation>Supported cars:       %1</translation>
    </message>
    <message>
        <source>ESM:                  %1 %2 (of: %3)</source>
        <translation>ESM:                  %1 %2 (of: %3)</translation>
    </message>
    <message>
        <source>Cruise-control lever: %1</source>
        <translation>Cruise-control lever: %1</translation>
    </message>
    <message>
        <source>Ignore drive select:  %1</source>
        <translation>Ignore drive select:  %1</translation>
    </message>
    <message>
        <source>on</source>
        <translation>on</translation>
    </message>
    <message>
        <source>off</source>
        <translation>off</translation>
    </message>
    <message>
        <source>Drive select:         %1 (passive, profiles 1 to %2)</source>
        <translation>Drive select:         %1 (passive, profiles 1 to %2)</translation>
    </message>
    <message>
        <source>Drive-select modes:   %1</source>
        <translation>Drive-select modes:   %1</translation>
    </message>
    <message>
        <source>Profile maps:         %1; at most %2 points each</source>
        <translation>Profile maps:         %1; at most %2 points each</translation>
    </message>
    <message>
        <source>Profiles:             %1</source>
        <translation>Profiles:             %1</translation>
    </message>
    <message>
        <source>The folder %1 cannot be made.</source>
        <translation>The folder %1 cannot be made.</translation>
    </message>
    <message>
        <source>%1 cannot be written: %2</source>
        <translation>%1 cannot be written: %2</translation>
    </message>
    <message>
        <source>Read %1 profiles and the settings into %2</source>
        <translation>Read %1 profiles and the settings into %2</translation>
    </message>
    <message>
        <source>%1 profiles into %2</source>
        <translation>%1 profiles into %2</translation>
    </message>
    <message>
        <source>The module does not support car %1; it supports %2.</source>
        <translation>The module does not support car %1; it supports %2.</translation>
    </message>
    <message>
        <source>After its restart the module reports car %1, not %2.</source>
        <translation>After its restart the module reports car %1, not %2.</translation>
    </message>
    <message>
        <source>The module knows no ESM %1; it knows %2.</source>
        <translation>The module knows no ESM %1; it knows %2.</translation>
    </message>
    <message>
        <source>ESM</source>
        <translation>ESM</translation>
    </message>
    <message>
        <source>The drive-select table was not sent: %1.</source>
        <translation>The drive-select table was not sent: %1.</translation>
    </message>
    <message>
        <source>Drive select</source>
        <translation>Drive select</translation>
    </message>
    <message>
        <source>The module does not offer %1.</source>
        <translation>The module does not offer %1.</translation>
    </message>
    <message>
        <source>Cruise-control lever</source>
        <translation>Cruise-control lever</translation>
    </message>
    <message>
        <source>Ignore drive select</source>
        <translation>Ignore drive select</translation>
    </message>
    <message>
        <source>The module holds all of it already; nothing was sent.</source>
        <translation>The module holds all of it already; nothing was sent.</translation>
    </message>
    <message>
        <source>The module sent no profile to back up.</source>
        <translation>The module sent no profile to back up.</translation>
    </message>
    <message>
        <source>The backup is of module %1, this module is %2.</source>
        <translation>The backup is of module %1, this module is %2.</translation>
    </message>
    <message>
        <source>Factory defaults of profile %1</source>
        <translation>Factory defaults of profile %1</translation>
    </message>
    <message>
        <source>The module does not offer its factory defaults.</source>
        <translation>The module does not offer its factory defaults.</translation>
    </message>
    <message>
        <source>Factory defaults</source>
        <translation>Factory defaults</translation>
    </message>
    <message>
        <source>No update service is configured.</source>
        <translation>No update service is configured.</translation>
    </message>
    <message>
        <source>%1: downloaded %2 of %3 bytes</source>
        <translation>%1: downloaded %2 of %3 bytes</translation>
    </message>
    <message>
        <source>The module runs software %1.</source>
        <translation>The module runs software %1.</translation>
    </message>
    <message>
        <source>The update service could not be reached.</source>
        <translation>The update service could not be reached.</translation>
    </message>
    <message>
        <source>The update service offers no firmware for module %1.</source>
        <translation>The update service offers no firmware for module %1.</translation>
    </message>
    <message>
        <source>Up to date: the module runs %1, the service offers %2.</source>
        <translation>Up to date: the module runs %1, the service offers %2.</translation>
    </message>
    <message>
        <source>%1: installing %2 on the module (it runs %3)</source>
        <translation>%1: installing %2 on the module (it runs %3)</translation>
    </message>
    <message>
        <source>The port %1 answered as module %2, not as %3.</source>
        <translation>The port %1 answered as module %2, not as %3.</translation>
    </message>
    <message>
        <source>Module %1: still in update mode: copy a valid firmware file onto its drive with &quot;%2 update FILE --yes --port %3&quot;, or remove power from the module.</source>
        <translation>Module %1: still in update mode: copy a valid firmware file onto its drive with &quot;%2 update FILE --yes --port %3&quot;, or remove power from the module.</translation>
    </message>
    <message>
        <source>Module %1 is in update mode and no backup names its article, so the update service cannot be asked for its firmware. Use &quot;%2 update FILE --yes&quot; with the firmware file for this module.</source>
        <translation>Module %1 is in update mode and no backup names its article, so the update service cannot be asked for its firmware. Use &quot;%2 update FILE --yes&quot; with the firmware file for this module.</translation>
    </message>
    <message>
        <source>%1: in update mode, its drive is %2</source>
        <translation>%1: in update mode, its drive is %2</translation>
    </message>
    <message>
        <source>%1 at %2</source>
        <translation>%1 at %2</translation>
    </message>
    <message>
        <source>%1 (in update mode)</source>
        <translation>%1 (in update mode)</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>update drive  %1 (%2), module %3</source>
        <translation>update drive  %1 (%2), module %3</translation>
    </message>
    <message>
        <source>Module:               %1</source>
        <translation>Module:               %1</translation>
    </message>
    <message>
        <source>%1 names %2 backups (%3): give the folder of one.</source>
        <translation>%1 names %2 backups (%3): give the folder of one.</translation>
    </message>
    <message>
        <source>There is no backup %1.</source>
        <translation>There is no backup %1.</translation>
    </message>
    <message>
        <source>The backup %1 is of the module %2, this is the module %3.</source>
        <translation>The backup %1 is of the module %2, this is the module %3.</translation>
    </message>
    <message>
        <source>%1 Restore it onto this module with --yes.</source>
        <translation>%1 Restore it onto this module with --yes.</translation>
    </message>
    <message>
        <source>Warning: %1</source>
        <translation>Warning: %1</translation>
    </message>
    <message>
        <source>%1 names %2 modules (%3): choose one by its port.</source>
        <translation>%1 names %2 modules (%3): choose one by its port.</translation>
    </message>
    <message>
        <source>Without a serial number or place of both modules they cannot be told apart.</source>
        <translation>Without a serial number or place of both modules they cannot be told apart.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a number from %2 to %3.</source>
        <translation>&quot;%1&quot; is not a number from %2 to %3.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a list of numbers from %2 to %3.</source>
        <translation>&quot;%1&quot; is not a list of numbers from %2 to %3.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is neither true nor false.</source>
        <translation>&quot;%1&quot; is neither true nor false.</translation>
    </message>
    <message>
        <source>Interrupted while waiting for %1: the last message was sent, whether the module took it is not known.</source>
        <translation>Interrupted while waiting for %1: the last message was sent, whether the module took it is not known.</translation>
    </message>
    <message>
        <source>Interrupted: nothing was changed on the module.</source>
        <translation>Interrupted: nothing was changed on the module.</translation>
    </message>
    <message>
        <source>Interrupted.</source>
        <translation>Interrupted.</translation>
    </message>
    <message>
        <source>Interrupted while waiting for %1.</source>
        <translation>Interrupted while waiting for %1.</translation>
    </message>
    <message>
        <source>The firmware could not be downloaded: %1.</source>
        <translation>The firmware could not be downloaded: %1.</translation>
    </message>
    <message>
        <source>No firmware can be fetched for the module: %1.</source>
        <translation>No firmware can be fetched for the module: %1.</translation>
    </message>
    <message>
        <source>Interrupted after the new firmware was written onto the update drive of module %1: the module installs it and restarts by itself. Check its software version with &quot;%2 info --port %3&quot; once it is back.</source>
        <translation>Interrupted after the new firmware was written onto the update drive of module %1: the module installs it and restarts by itself. Check its software version with &quot;%2 info --port %3&quot; once it is back.</translation>
    </message>
    <message>
        <source>Finish the update with &quot;%1 update FILE --yes --port %2&quot; (or &quot;update --online --yes&quot;), or remove power from the module (USB cable and ignition).</source>
        <translation>Finish the update with &quot;%1 update FILE --yes --port %2&quot; (or &quot;update --online --yes&quot;), or remove power from the module (USB cable and ignition).</translation>
    </message>
    <message>
        <source>Interrupted before the module was asked into update mode: nothing was changed on it.</source>
        <translation>Interrupted before the module was asked into update mode: nothing was changed on it.</translation>
    </message>
    <message>
        <source>Interrupted before anything was written: module %1 stays in update mode (its update drive is %2).</source>
        <translation>Interrupted before anything was written: module %1 stays in update mode (its update drive is %2).</translation>
    </message>
    <message>
        <source>%1: interrupted: the module has been asked into update mode; its new firmware is written as soon as its update drive is there. Interrupt again to stop at once (the module then stays in update mode).</source>
        <translation>%1: interrupted: the module has been asked into update mode; its new firmware is written as soon as its update drive is there. Interrupt again to stop at once (the module then stays in update mode).</translation>
    </message>
    <message>
        <source>Stopped before a new firmware was written: module %1 was asked into update mode and its update drive has not appeared yet; it may still appear.</source>
        <translation>Stopped before a new firmware was written: module %1 was asked into update mode and its update drive has not appeared yet; it may still appear.</translation>
    </message>
    <message>
        <source>Stopped before a new firmware was written: module %1 is in update mode (its update drive is %2).</source>
        <translation>Stopped before a new firmware was written: module %1 is in update mode (its update drive is %2).</translation>
    </message>
    <message>
        <source>%1 holds no points: storing it would set every map of profile %2 to its default. Give --yes to store it anyway.</source>
        <translation>%1 holds no points: storing it would set every map of profile %2 to its default. Give --yes to store it anyway.</translation>
    </message>
    <message>
        <source>Profile %1 was not stored: the file holds no points for the maps %2, which would become their defaults on the module. Give --yes to store it anyway.</source>
        <translation>Profile %1 was not stored: the file holds no points for the maps %2, which would become their defaults on the module. Give --yes to store it anyway.</translation>
    </message>
    <message>
        <source>profile %1: the maps %2 become their defaults.</source>
        <translation>profile %1: the maps %2 become their defaults.</translation>
    </message>
    <message>
        <source>%1 is a link to nothing.</source>
        <translation>%1 is a link to nothing.</translation>
    </message>
    <message>
        <source>%1 is no folder.</source>
        <translation>%1 is no folder.</translation>
    </message>
    <message>
        <source>%1 holds files that read does not write (%2): give a new or empty folder, or one that read wrote.</source>
        <translation>%1 holds files that read does not write (%2): give a new or empty folder, or one that read wrote.</translation>
    </message>
    <message>
        <source>Profile %1: the module holds it already, not sent</source>
        <translation>Profile %1: the module holds it already, not sent</translation>
    </message>
    <message>
        <source>Try &quot;%1 help %2&quot;.</source>
        <translation>Try &quot;%1 help %2&quot;.</translation>
    </message>
    <message>
        <source>The option %1 is given twice.</source>
        <translation>The option %1 is given twice.</translation>
    </message>
    <message>
        <source>The option --out needs a folder.</source>
        <translation>The option --out needs a folder.</translation>
    </message>
    <message>
        <source>%1 takes a number of seconds above 0 and at most %2 (a day), not &quot;%3&quot;.</source>
        <translation>%1 takes a number of seconds above 0 and at most %2 (a day), not &quot;%3&quot;.</translation>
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
        <translation>Usage: %1 COMMAND [OPTIONS]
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
</translation>
    </message>
    <message>
        <source>list [--probe]</source>
        <translation>list [--probe]</translation>
    </message>
    <message>
        <source>Lists the modules and update drives attached. --probe asks each module for its article and versions.</source>
        <translation>Lists the modules and update drives attached. --probe asks each module for its article and versions.</translation>
    </message>
    <message>
        <source>info [--port PORT | --all]</source>
        <translation>info [--port PORT | --all]</translation>
    </message>
    <message>
        <source>Shows the module&apos;s identity, versions, compatibility, status, car, ESM, options, drive-select table and profile maps. Changes nothing.</source>
        <translation>Shows the module&apos;s identity, versions, compatibility, status, car, ESM, options, drive-select table and profile maps. Changes nothing.</translation>
    </message>
    <message>
        <source>read --out DIR [--port PORT | --all]</source>
        <translation>read --out DIR [--port PORT | --all]</translation>
    </message>
    <message>
        <source>Writes every profile as DIR/profile-&lt;n&gt;.zvp exactly as the module sent it, and DIR/settings.json. The folder is replaced as a whole, or left as it was when anything fails. With --all one folder per module inside DIR.</source>
        <translation>Writes every profile as DIR/profile-&lt;n&gt;.zvp exactly as the module sent it, and DIR/settings.json. The folder is replaced as a whole, or left as it was when anything fails. With --all one folder per module inside DIR.</translation>
    </message>
    <message>
        <source>write --profile N FILE.zvp [--test] [--yes] [--port PORT | --all]</source>
        <translation>write --profile N FILE.zvp [--test] [--yes] [--port PORT | --all]</translation>
    </message>
    <message>
        <source>Stores profile N from the file permanently; with --test it is applied until the ignition is switched off instead. --yes stores a file that leaves maps at their defaults.</source>
        <translation>Stores profile N from the file permanently; with --test it is applied until the ignition is switched off instead. --yes stores a file that leaves maps at their defaults.</translation>
    </message>
    <message>
        <source>set car ID | esm VALUE | selector V1,V2,... | cruise-lever on|off | ignore-drive-select on|off</source>
        <translation>set car ID | esm VALUE | selector V1,V2,... | cruise-lever on|off | ignore-drive-select on|off</translation>
    </message>
    <message>
        <source>Changes one setting. Car, ESM and drive-select table are stored permanently (the module restarts after a car); the two options hold until the ignition is switched off.</source>
        <translation>Changes one setting. Car, ESM and drive-select table are stored permanently (the module restarts after a car); the two options hold until the ignition is switched off.</translation>
    </message>
    <message>
        <source>apply DIR [--force] [--port PORT | --all]</source>
        <translation>apply DIR [--force] [--port PORT | --all]</translation>
    </message>
    <message>
        <source>Writes what read wrote into DIR: the settings and every profile file present, only what differs from the module. A folder read from a module of another article is refused; --force applies it anyway.</source>
        <translation>Writes what read wrote into DIR: the settings and every profile file present, only what differs from the module. A folder read from a module of another article is refused; --force applies it anyway.</translation>
    </message>
    <message>
        <source>backup [--port PORT | --all]</source>
        <translation>backup [--port PORT | --all]</translation>
    </message>
    <message>
        <source>Backs the module&apos;s profiles up; such a backup is kept until you remove it.</source>
        <translation>Backs the module&apos;s profiles up; such a backup is kept until you remove it.</translation>
    </message>
    <message>
        <source>restore BACKUP [--yes] [--port PORT]</source>
        <translation>restore BACKUP [--yes] [--port PORT]</translation>
    </message>
    <message>
        <source>Stores the profiles of a backup (its folder, or its folder name) that differ from what the module holds. A backup of another module of the same article needs --yes.</source>
        <translation>Stores the profiles of a backup (its folder, or its folder name) that differ from what the module holds. A backup of another module of the same article needs --yes.</translation>
    </message>
    <message>
        <source>factory-defaults --yes [--profile N] [--port PORT | --all]</source>
        <translation>factory-defaults --yes [--profile N] [--port PORT | --all]</translation>
    </message>
    <message>
        <source>Restores the module&apos;s factory defaults, or those of one profile; the module keeps them permanently.</source>
        <translation>Restores the module&apos;s factory defaults, or those of one profile; the module keeps them permanently.</translation>
    </message>
    <message>
        <source>update --online | FILE --yes [--force] [--port PORT | --all]</source>
        <translation>update --online | FILE --yes [--force] [--port PORT | --all]</translation>
    </message>
    <message>
        <source>Installs new firmware from the update service or from a file, also on a module found in update mode. A file whose version is not newer than the module&apos;s is refused without --force.</source>
        <translation>Installs new firmware from the update service or from a file, also on a module found in update mode. A file whose version is not newer than the module&apos;s is refused without --force.</translation>
    </message>
    <message>
        <source>help [COMMAND]</source>
        <translation>help [COMMAND]</translation>
    </message>
    <message>
        <source>Shows the program&apos;s help, or the options of one command.</source>
        <translation>Shows the program&apos;s help, or the options of one command.</translation>
    </message>
    <message>
        <source>Usage: %1 %2</source>
        <translation>Usage: %1 %2</translation>
    </message>
    <message>
        <source>Its options: %1</source>
        <translation>Its options: %1</translation>
    </message>
    <message>
        <source>Options of every command: %1</source>
        <translation>Options of every command: %1</translation>
    </message>
    <message>
        <source>--version stands alone.</source>
        <translation>--version stands alone.</translation>
    </message>
    <message>
        <source>%1 %2, protocol %3 (module software %4.%5 or newer)</source>
        <translation>%1 %2, protocol %3 (module software %4.%5 or newer)</translation>
    </message>
    <message>
        <source>help takes one command.</source>
        <translation>help takes one command.</translation>
    </message>
    <message>
        <source>The option %1 does not belong to the command %2.</source>
        <translation>The option %1 does not belong to the command %2.</translation>
    </message>
    <message>
        <source>%1: waiting for %2 (%3 s)</source>
        <translation>%1: waiting for %2 (%3 s)</translation>
    </message>
    <message>
        <source>(a change holds until the ignition is switched off)</source>
        <translation>(a change holds until the ignition is switched off)</translation>
    </message>
    <message>
        <source>The folder %1 cannot be written: %2</source>
        <translation>The folder %1 cannot be written: %2</translation>
    </message>
    <message>
        <source>The folder %1 cannot be replaced.</source>
        <translation>The folder %1 cannot be replaced.</translation>
    </message>
    <message>
        <source>The old folder %1 could not be removed.</source>
        <translation>The old folder %1 could not be removed.</translation>
    </message>
    <message>
        <source>Car: %1 stored permanently, the module restarted</source>
        <translation>Car: %1 stored permanently, the module restarted</translation>
    </message>
    <message>
        <source>The folder was read from a module %1; this module is %2.</source>
        <translation>The folder was read from a module %1; this module is %2.</translation>
    </message>
    <message>
        <source>%1 Apply it anyway with --force.</source>
        <translation>%1 Apply it anyway with --force.</translation>
    </message>
    <message>
        <source>The module holds the backup&apos;s profiles already; nothing was sent.</source>
        <translation>The module holds the backup&apos;s profiles already; nothing was sent.</translation>
    </message>
    <message>
        <source>%1: restored; the module keeps them permanently</source>
        <translation>%1: restored; the module keeps them permanently</translation>
    </message>
    <message>
        <source>The firmware file is for module %1; this module is %2. Nothing was changed.</source>
        <translation>The firmware file is for module %1; this module is %2. Nothing was changed.</translation>
    </message>
    <message>
        <source>The file holds software %1, which the module runs already.</source>
        <translation>The file holds software %1, which the module runs already.</translation>
    </message>
    <message>
        <source>The file holds software %1, older than the %2 the module runs.</source>
        <translation>The file holds software %1, older than the %2 the module runs.</translation>
    </message>
    <message>
        <source>%1 Nothing was changed; install it anyway with --force.</source>
        <translation>%1 Nothing was changed; install it anyway with --force.</translation>
    </message>
    <message>
        <source>%1: installing %2 from the file on the module (it runs %3)</source>
        <translation>%1: installing %2 from the file on the module (it runs %3)</translation>
    </message>
    <message>
        <source>The software version of %1 cannot be read (%2); it is installed as it is.</source>
        <translation>The software version of %1 cannot be read (%2); it is installed as it is.</translation>
    </message>
    <message>
        <source>Profiles backed up into %1</source>
        <translation>Profiles backed up into %1</translation>
    </message>
    <message>
        <source>There is no such port.</source>
        <translation>There is no such port.</translation>
    </message>
    <message>
        <source>Nothing answered on the port %1 within %2 s: no module seems to be there, or it is switched off.</source>
        <translation>Nothing answered on the port %1 within %2 s: no module seems to be there, or it is switched off.</translation>
    </message>
    <message>
        <source>Nothing answered on the port %1: no module seems to be there, or it is switched off.</source>
        <translation>Nothing answered on the port %1: no module seems to be there, or it is switched off.</translation>
    </message>
    <message>
        <source>The time given for the command is over.</source>
        <translation>The time given for the command is over.</translation>
    </message>
</context>
<context>
    <name>zvoSetupSheet</name>
    <message>
        <source>%1 more points</source>
        <translation>%1 more points</translation>
    </message>
    <message>
        <source>Drive select</source>
        <translation>Drive select</translation>
    </message>
    <message>
        <source>The sheet could not be drawn (the file or the printer is not available).</source>
        <translation>The sheet could not be drawn (the file or the printer is not available).</translation>
    </message>
    <message>
        <source>on</source>
        <translation>on</translation>
    </message>
    <message>
        <source>off</source>
        <translation>off</translation>
    </message>
    <message>
        <source>Article number</source>
        <translation>Article number</translation>
    </message>
    <message>
        <source>Software</source>
        <translation>Software</translation>
    </message>
    <message>
        <source>Car</source>
        <translation>Car</translation>
    </message>
    <message>
        <source>Cruise-control lever</source>
        <translation>Cruise-control lever</translation>
    </message>
    <message>
        <source>Ignore drive select</source>
        <translation>Ignore drive select</translation>
    </message>
    <message>
        <source>Passive</source>
        <translation>Passive</translation>
    </message>
    <message>
        <source>%1 could not be written: %2</source>
        <translation>%1 could not be written: %2</translation>
    </message>
</context>
<context>
    <name>zvoDeviceIdentity</name>
    <message>
        <source>serial %1</source>
        <translation>serial %1</translation>
    </message>
    <message>
        <source>place %1</source>
        <translation>place %1</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>unknown</translation>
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
        <translation>it does not exist</translation>
    </message>
    <message>
        <source>it is not a regular file of at most 1 MiB</source>
        <translation>it is not a regular file of at most 1 MiB</translation>
    </message>
    <message>
        <source>it may not be read (no permission)</source>
        <translation>it may not be read (no permission)</translation>
    </message>
    <message>
        <source>The service settings %1 cannot be read (%2): the built-in update service address is used.</source>
        <translation>The service settings %1 cannot be read (%2): the built-in update service address is used.</translation>
    </message>
    <message>
        <source>it is not an INI file</source>
        <translation>it is not an INI file</translation>
    </message>
    <message>
        <source>it may not be read</source>
        <translation>it may not be read</translation>
    </message>
</context>
<context>
    <name>zvoFirmwareFile</name>
    <message>
        <source>the file is larger than the %1 bytes of the update drive</source>
        <translation>the file is larger than the %1 bytes of the update drive</translation>
    </message>
    <message>
        <source>the file is empty</source>
        <translation>the file is empty</translation>
    </message>
    <message>
        <source>the file is shorter than the %1-byte header of a firmware file: the software version cannot be read from it</source>
        <translation>the file is shorter than the %1-byte header of a firmware file: the software version cannot be read from it</translation>
    </message>
    <message>
        <source>the file does not start with the header of a firmware file: the software version cannot be read from it</source>
        <translation>the file does not start with the header of a firmware file: the software version cannot be read from it</translation>
    </message>
    <message>
        <source>the firmware file is shorter than its %1-byte header</source>
        <translation>the firmware file is shorter than its %1-byte header</translation>
    </message>
    <message>
        <source>the firmware file has the unknown format version %1</source>
        <translation>the firmware file has the unknown format version %1</translation>
    </message>
    <message>
        <source>the firmware file&apos;s header check failed: its header is damaged</source>
        <translation>the firmware file&apos;s header check failed: its header is damaged</translation>
    </message>
    <message>
        <source>the firmware file&apos;s body length %1 does not match the file (%2 bytes after the header): it is cut short or has bytes added</source>
        <translation>the firmware file&apos;s body length %1 does not match the file (%2 bytes after the header): it is cut short or has bytes added</translation>
    </message>
    <message>
        <source>the firmware file&apos;s body check failed: the firmware in it is damaged</source>
        <translation>the firmware file&apos;s body check failed: the firmware in it is damaged</translation>
    </message>
    <message>
        <source>the firmware file&apos;s software date %1-%2-%3 is not a real date</source>
        <translation>the firmware file&apos;s software date %1-%2-%3 is not a real date</translation>
    </message>
    <message>
        <source>the firmware file&apos;s article number is not terminated: its header is damaged</source>
        <translation>the firmware file&apos;s article number is not terminated: its header is damaged</translation>
    </message>
    <message>
        <source>the file cannot be read: %1</source>
        <translation>the file cannot be read: %1</translation>
    </message>
</context>
</TS>
