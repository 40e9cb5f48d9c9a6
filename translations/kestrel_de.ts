<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE" sourcelanguage="en">
<context>
    <name>CoreTexts</name>
    <message>
        <source>Warning</source>
        <translation>Warnung</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Meldung</translation>
    </message>
    <message>
        <source>Input Error!</source>
        <translation>Eingabefehler!</translation>
    </message>
    <message>
        <source>DVD Title %1 in %2</source>
        <translation>DVD-Titel %1 in %2</translation>
    </message>
    <message>
        <source>DVD Title %1</source>
        <translation>DVD-Titel %1</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>Title #%1 is invalid: %2</source>
        <translation>Titel Nr. %1 ist ungültig: %2</translation>
    </message>
    <message>
        <source>Title #%1 is invalid</source>
        <translation>Titel Nr. %1 ist ungültig</translation>
    </message>
    <message>
        <source>No DVD title(s) found. Maybe not a valid DVD.
%1</source>
        <translation>Keine DVD-Titel gefunden. Vielleicht ist es keine gültige DVD.
%1</translation>
    </message>
    <message>
        <source>No DVD title(s) found. Maybe not a valid DVD.</source>
        <translation>Keine DVD-Titel gefunden. Vielleicht ist es keine gültige DVD.</translation>
    </message>
    <message>
        <source>Can&apos;t find a DVD Disk!</source>
        <translation>Keine DVD gefunden!</translation>
    </message>
    <message>
        <source>%1. Users who may read the drive are in the group &quot;%2&quot;.</source>
        <translation>%1. Benutzer, die das Laufwerk lesen dürfen, sind in der Gruppe „%2“.</translation>
    </message>
    <message>
        <source>The DVD plug-in refused to start.</source>
        <translation>Das DVD-Modul ließ sich nicht starten.</translation>
    </message>
    <message>
        <source>the crop leaves %1x%2 of the %3x%4 picture; at least 10x10 must be left</source>
        <translation>der Zuschnitt lässt %1x%2 vom %3x%4 großen Bild übrig; mindestens 10x10 müssen bleiben</translation>
    </message>
    <message>
        <source>Cannot create output directory:%1.It will create default directory %2!</source>
        <translation>Der Ausgabeordner %1 kann nicht angelegt werden. Stattdessen wird der Standardordner %2 angelegt!</translation>
    </message>
    <message>
        <source>The path %1 is not a valid directory.</source>
        <translation>Der Pfad %1 ist kein gültiger Ordner.</translation>
    </message>
    <message>
        <source>You login as %1 .You don&apos;t have permission to write to directory:%2</source>
        <translation>Sie sind als %1 angemeldet. Sie haben keine Schreibrechte für den Ordner %2</translation>
    </message>
    <message>
        <source>Unable to write to %1</source>
        <translation>In %1 kann nicht geschrieben werden</translation>
    </message>
    <message>
        <source>%1 Second</source>
        <translation>%1 Sekunden</translation>
    </message>
    <message>
        <source>%1 kb</source>
        <translation>%1 kB</translation>
    </message>
    <message>
        <source>%1 (batch %2)</source>
        <translation>%1 (Stapel %2)</translation>
    </message>
    <message>
        <source>%1 fps, %2</source>
        <translation>%1 B/s, %2</translation>
    </message>
    <message>
        <source>%1x real time</source>
        <translation>%1-fache Echtzeit</translation>
    </message>
    <message>
        <source>Cancelled%1: the output is incomplete: %2</source>
        <translation>Abgebrochen%1: die Ausgabe ist unvollständig: %2</translation>
    </message>
    <message>
        <source>read error at %1 of %2; the partial output is kept: %3</source>
        <translation>Lesefehler bei %1 von %2; die unvollständige Ausgabe bleibt erhalten: %3</translation>
    </message>
    <message>
        <source>Failed%1: %2; the output is incomplete: %3</source>
        <translation>Fehlgeschlagen%1: %2; die Ausgabe ist unvollständig: %3</translation>
    </message>
    <message>
        <source> at %1 %</source>
        <translation> bei %1 %</translation>
    </message>
    <message>
        <source>stopped before the output had picture and sound; nothing is kept</source>
        <translation>angehalten, bevor die Ausgabe Bild und Ton hatte; nichts wird behalten</translation>
    </message>
    <message>
        <source>skipped; nothing is written</source>
        <translation>übersprungen; nichts wird geschrieben</translation>
    </message>
    <message>
        <source>Microsoft xbox 360</source>
        <translation>Microsoft Xbox 360</translation>
    </message>
    <message>
        <source>General Video formates</source>
        <translation>Allgemeine Videoformate</translation>
    </message>
    <message>
        <source>General Audio formates</source>
        <translation>Allgemeine Audioformate</translation>
    </message>
    <message>
        <source>Error output Video Size.Use the default size 320x240?</source>
        <translation>Die Videogröße der Ausgabe ist fehlerhaft. Die Standardgröße 320x240 verwenden?</translation>
    </message>
    <message>
        <source>Please enter numerical.</source>
        <translation>Bitte geben Sie eine Zahl ein.</translation>
    </message>
    <message>
        <source>Frame Size is not a valid value!</source>
        <translation>Die Bildgröße ist kein gültiger Wert!</translation>
    </message>
    <message>
        <source>Frame Size must be a multiple of 2.
The correct value:%1</source>
        <translation>Die Bildgröße muss ein Vielfaches von 2 sein.
Der richtige Wert: %1</translation>
    </message>
    <message>
        <source>Video BitRate is not a valid value!</source>
        <translation>Die Video-Bitrate ist kein gültiger Wert!</translation>
    </message>
    <message>
        <source>Audio SampleRate is not a valid value!</source>
        <translation>Die Audio-Abtastrate ist kein gültiger Wert!</translation>
    </message>
    <message>
        <source>Audio BitRate is not a valid value!</source>
        <translation>Die Audio-Bitrate ist kein gültiger Wert!</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a valid integer value</source>
        <translation>„%1“ ist keine gültige ganze Zahl</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a valid floating point value</source>
        <translation>„%1“ ist keine gültige Dezimalzahl</translation>
    </message>
    <message>
        <source>Cannot read the watermark image %1: %2</source>
        <translation>Das Wasserzeichenbild %1 kann nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>Cannot draw the watermark text &quot;%1&quot;: %2</source>
        <translation>Der Wasserzeichentext „%1“ kann nicht gezeichnet werden: %2</translation>
    </message>
    <message>
        <source>watermark layers cannot be drawn here</source>
        <translation>Wasserzeichen können hier nicht gezeichnet werden</translation>
    </message>
    <message>
        <source>it holds no picture</source>
        <translation>sie enthält kein Bild</translation>
    </message>
    <message>
        <source>its picture format cannot be decoded</source>
        <translation>ihr Bildformat kann nicht dekodiert werden</translation>
    </message>
    <message>
        <source>its picture cannot be decoded</source>
        <translation>ihr Bild kann nicht dekodiert werden</translation>
    </message>
    <message>
        <source>its picture format cannot be converted</source>
        <translation>ihr Bildformat kann nicht umgewandelt werden</translation>
    </message>
    <message>
        <source>texts are drawn only by the program</source>
        <translation>Texte zeichnet nur das Programm</translation>
    </message>
    <message>
        <source>it is a folder, not a file</source>
        <translation>es ist ein Ordner, keine Datei</translation>
    </message>
    <message>
        <source>it is a named pipe, not a file</source>
        <translation>es ist eine benannte Pipe, keine Datei</translation>
    </message>
    <message>
        <source>it is not a regular file</source>
        <translation>es ist keine gewöhnliche Datei</translation>
    </message>
    <message>
        <source>%1: could not find codec parameters</source>
        <translation>%1: die Codec-Parameter wurden nicht gefunden</translation>
    </message>
    <message>
        <source>%1: could not open codecs, no stream to play.</source>
        <translation>%1: die Codecs lassen sich nicht öffnen, kein Datenstrom zum Abspielen.</translation>
    </message>
    <message>
        <source>nothing could be decoded from the input, so nothing was written</source>
        <translation>aus der Eingabe ließ sich nichts dekodieren, daher wurde nichts geschrieben</translation>
    </message>
    <message>
        <source>Engine libraries are not loaded.</source>
        <translation>Die Bibliotheken der Umwandlung sind nicht geladen.</translation>
    </message>
    <message>
        <source>Load library %1 error: %2</source>
        <translation>Fehler beim Laden der Bibliothek %1: %2</translation>
    </message>
</context>
<context>
    <name>kestrel::Skins</name>
    <message>
        <source>Default</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>Gray</source>
        <translation>Grau</translation>
    </message>
    <message>
        <source>Orange</source>
        <translation>Orange</translation>
    </message>
    <message>
        <source>Purple</source>
        <translation>Lila</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>Rot</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>Grün</translation>
    </message>
    <message>
        <source>Light blue</source>
        <translation>Hellblau</translation>
    </message>
</context>
<context>
    <name>kestrel::SnapshotWriter</name>
    <message>
        <source>Cannot save the snapshot %1</source>
        <translation>Das Standbild %1 kann nicht gespeichert werden</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warnung</translation>
    </message>
</context>
<context>
    <name>kestrel::SourceFileFilter</name>
    <message>
        <source>All Supported Video Formats</source>
        <translation>Alle unterstützten Videoformate</translation>
    </message>
    <message>
        <source>All Supported Audio Formats</source>
        <translation>Alle unterstützten Audioformate</translation>
    </message>
    <message>
        <source>AVI files (*.avi)</source>
        <translation>AVI-Dateien (*.avi)</translation>
    </message>
    <message>
        <source>MPEG4 files (*.mp4)</source>
        <translation>MPEG4-Dateien (*.mp4)</translation>
    </message>
    <message>
        <source>MPEG files (*.mpg,*.mpeg)</source>
        <translation>MPEG-Dateien (*.mpg,*.mpeg)</translation>
    </message>
    <message>
        <source>3GP files (*.3gp,*.3g2)</source>
        <translation>3GP-Dateien (*.3gp,*.3g2)</translation>
    </message>
    <message>
        <source>Itunes Video files (*.m4v)</source>
        <translation>iTunes-Videodateien (*.m4v)</translation>
    </message>
    <message>
        <source>Windows Media files (*.wmv,*.asf)</source>
        <translation>Windows-Media-Dateien (*.wmv,*.asf)</translation>
    </message>
    <message>
        <source>Real Media files (*.rm,*.rmvb)</source>
        <translation>Real-Media-Dateien (*.rm,*.rmvb)</translation>
    </message>
    <message>
        <source>Video CD files (*.dat)</source>
        <translation>Video-CD-Dateien (*.dat)</translation>
    </message>
    <message>
        <source>Quick Time files (*.mov)</source>
        <translation>QuickTime-Dateien (*.mov)</translation>
    </message>
    <message>
        <source>Flash Video files (*.flv)</source>
        <translation>Flash-Videodateien (*.flv)</translation>
    </message>
    <message>
        <source>Matroska Video files (*.mkv)</source>
        <translation>Matroska-Videodateien (*.mkv)</translation>
    </message>
    <message>
        <source>MJPEG Video files (*.mjpg,*.mjpeg)</source>
        <translation>MJPEG-Videodateien (*.mjpg,*.mjpeg)</translation>
    </message>
    <message>
        <source>Animated GIF files (*.gif)</source>
        <translation>Animierte GIF-Dateien (*.gif)</translation>
    </message>
    <message>
        <source>H.264/MPEG4 AVC Video files (*.mts,*.m2ts)</source>
        <translation>H.264/MPEG4-AVC-Videodateien (*.mts,*.m2ts)</translation>
    </message>
    <message>
        <source>DVD video object files (*.vob)</source>
        <translation>DVD-Videoobjektdateien (*.vob)</translation>
    </message>
    <message>
        <source>MPEG-1 Video files (*.mpv)</source>
        <translation>MPEG-1-Videodateien (*.mpv)</translation>
    </message>
    <message>
        <source>Video Transport Stream files (*.ts)</source>
        <translation>Video-Transportstromdateien (*.ts)</translation>
    </message>
    <message>
        <source>TP Video files (*.tp)</source>
        <translation>TP-Videodateien (*.tp)</translation>
    </message>
    <message>
        <source>Maceomeida Flash files (*.swf)</source>
        <translation>Macromedia-Flash-Dateien (*.swf)</translation>
    </message>
    <message>
        <source>MP3 Audio files (*.mp3)</source>
        <translation>MP3-Audiodateien (*.mp3)</translation>
    </message>
    <message>
        <source>Advanced Audio Coding files (*.aac)</source>
        <translation>AAC-Audiodateien (*.aac)</translation>
    </message>
    <message>
        <source>Monkey&apos;s Audio files (*.ape)</source>
        <translation>Monkey&apos;s-Audio-Dateien (*.ape)</translation>
    </message>
    <message>
        <source>Ogg Vorbis Audio files (*.ogg)</source>
        <translation>Ogg-Vorbis-Audiodateien (*.ogg)</translation>
    </message>
    <message>
        <source>Windows Media Audio files (*.wma)</source>
        <translation>Windows-Media-Audiodateien (*.wma)</translation>
    </message>
    <message>
        <source>MusePack Audio files (*.mpc)</source>
        <translation>Musepack-Audiodateien (*.mpc)</translation>
    </message>
    <message>
        <source>MPEG Audio files (*.mpa)</source>
        <translation>MPEG-Audiodateien (*.mpa)</translation>
    </message>
    <message>
        <source>MPEG-4 Audio files (*.m4a)</source>
        <translation>MPEG-4-Audiodateien (*.m4a)</translation>
    </message>
    <message>
        <source>Matroska Audio files (*.mka)</source>
        <translation>Matroska-Audiodateien (*.mka)</translation>
    </message>
    <message>
        <source>DTS Audio files (*.dts)</source>
        <translation>DTS-Audiodateien (*.dts)</translation>
    </message>
    <message>
        <source>Audio Codec 3 files (*.ac3)</source>
        <translation>AC-3-Audiodateien (*.ac3)</translation>
    </message>
    <message>
        <source>Speex Audio files (*.spx)</source>
        <translation>Speex-Audiodateien (*.spx)</translation>
    </message>
    <message>
        <source>Real Audio files (*.ra,*.ram)</source>
        <translation>Real-Audio-Dateien (*.ra,*.ram)</translation>
    </message>
    <message>
        <source>MPEG Layer II Compressed Audio files (*.mp2)</source>
        <translation>MPEG-Layer-II-Audiodateien (*.mp2)</translation>
    </message>
    <message>
        <source>All files (*.*)</source>
        <translation>Alle Dateien (*.*)</translation>
    </message>
</context>
<context>
    <name>kestrel::TBatchRun</name>
    <message>
        <source>Powering off is not available here.</source>
        <translation>Ausschalten ist hier nicht möglich.</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Cancelled</source>
        <translation>Abgebrochen</translation>
    </message>
    <message>
        <source>The computer could not be powered off: %1</source>
        <translation>Der Computer konnte nicht ausgeschaltet werden: %1</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warnung</translation>
    </message>
</context>
<context>
    <name>kestrel::TColorBox</name>
    <message>
        <source>Black</source>
        <translation>Schwarz</translation>
    </message>
    <message>
        <source>Maroon</source>
        <translation>Kastanienbraun</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>Grün</translation>
    </message>
    <message>
        <source>Olive</source>
        <translation>Oliv</translation>
    </message>
    <message>
        <source>Navy</source>
        <translation>Marineblau</translation>
    </message>
    <message>
        <source>Purple</source>
        <translation>Lila</translation>
    </message>
    <message>
        <source>Teal</source>
        <translation>Blaugrün</translation>
    </message>
    <message>
        <source>Gray</source>
        <translation>Grau</translation>
    </message>
    <message>
        <source>Silver</source>
        <translation>Silber</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>Rot</translation>
    </message>
    <message>
        <source>Lime</source>
        <translation>Hellgrün</translation>
    </message>
    <message>
        <source>Yellow</source>
        <translation>Gelb</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>Blau</translation>
    </message>
    <message>
        <source>Fuchsia</source>
        <translation>Fuchsia</translation>
    </message>
    <message>
        <source>Aqua</source>
        <translation>Türkis</translation>
    </message>
    <message>
        <source>White</source>
        <translation>Weiß</translation>
    </message>
    <message>
        <source>Money Green</source>
        <translation>Geldgrün</translation>
    </message>
    <message>
        <source>Sky Blue</source>
        <translation>Himmelblau</translation>
    </message>
    <message>
        <source>Cream</source>
        <translation>Creme</translation>
    </message>
    <message>
        <source>Medium Gray</source>
        <translation>Mittelgrau</translation>
    </message>
</context>
<context>
    <name>kestrel::TEncodingParameterGroups</name>
    <message>
        <source>Frame Size:</source>
        <translation>Bildgröße:</translation>
    </message>
    <message>
        <source>BitRate (Kbps):</source>
        <translation>Bitrate (kbit/s):</translation>
    </message>
    <message>
        <source>Encoder:</source>
        <translation>Encoder:</translation>
    </message>
    <message>
        <source>FrameRate (Fps):</source>
        <translation>Bildrate (B/s):</translation>
    </message>
    <message>
        <source>Zoom:</source>
        <translation>Zoom:</translation>
    </message>
    <message>
        <source>SampleRate (Hz):</source>
        <translation>Abtastrate (Hz):</translation>
    </message>
    <message>
        <source>Channel:</source>
        <translation>Kanäle:</translation>
    </message>
    <message>
        <source>Volume:</source>
        <translation>Lautstärke:</translation>
    </message>
    <message>
        <source>Video Options</source>
        <translation>Videoeinstellungen</translation>
    </message>
    <message>
        <source>Audio Options</source>
        <translation>Audioeinstellungen</translation>
    </message>
    <message>
        <source>Full screen</source>
        <translation>Vollbild</translation>
    </message>
    <message>
        <source>Letterbox</source>
        <translation>Letterbox</translation>
    </message>
    <message>
        <source>Pan and Scan</source>
        <translation>Pan-and-Scan</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warnung</translation>
    </message>
    <message>
        <source>Quality:</source>
        <translation>Qualität:</translation>
    </message>
    <message>
        <source>Speed:</source>
        <translation>Geschwindigkeit:</translation>
    </message>
    <message>
        <source>Deinterlace:</source>
        <translation>Deinterlacing:</translation>
    </message>
    <message>
        <source>Crop:</source>
        <translation>Zuschnitt:</translation>
    </message>
</context>
<context>
    <name>kestrel::TFrameStepButtons</name>
    <message>
        <source>one frame back (,)</source>
        <translation>ein Bild zurück (,)</translation>
    </message>
    <message>
        <source>One frame back</source>
        <translation>Ein Bild zurück</translation>
    </message>
    <message>
        <source>one frame forward (.)</source>
        <translation>ein Bild vor (.)</translation>
    </message>
    <message>
        <source>One frame forward</source>
        <translation>Ein Bild vor</translation>
    </message>
</context>
<context>
    <name>kestrel::TFreedesktopSession</name>
    <message>
        <source>Converting a batch</source>
        <translation>Ein Stapel wird umgewandelt</translation>
    </message>
    <message>
        <source>Conversion finished</source>
        <translation>Umwandlung abgeschlossen</translation>
    </message>
    <message>
        <source>Conversion ended</source>
        <translation>Umwandlung beendet</translation>
    </message>
    <message>
        <source>%1 finished, %2 failed, %3 stopped</source>
        <translation>%1 fertig, %2 fehlgeschlagen, %3 angehalten</translation>
    </message>
    <message>
        <source>Open Folder</source>
        <translation>Ordner öffnen</translation>
    </message>
</context>
<context>
    <name>kestrel::TLogindPowerControl</name>
    <message>
        <source>The system&apos;s login manager cannot be reached: </source>
        <translation>Die Anmeldeverwaltung des Systems ist nicht erreichbar: </translation>
    </message>
    <message>
        <source>The system&apos;s login manager did not answer: </source>
        <translation>Die Anmeldeverwaltung des Systems hat nicht geantwortet: </translation>
    </message>
    <message>
        <source>This user may not power the computer off.</source>
        <translation>Dieser Benutzer darf den Computer nicht ausschalten.</translation>
    </message>
    <message>
        <source>This system cannot power off.</source>
        <translation>Dieses System kann sich nicht ausschalten.</translation>
    </message>
</context>
<context>
    <name>kestrel::TProfileListBox</name>
    <message>
        <source> (unavailable)</source>
        <translation> (nicht verfügbar)</translation>
    </message>
</context>
<context>
    <name>kestrel::TQtLayerSource</name>
    <message>
        <source>the box is too large</source>
        <translation>der Rahmen ist zu groß</translation>
    </message>
</context>
<context>
    <name>kestrel::TRowPlayerPanel</name>
    <message>
        <source>play</source>
        <translation>abspielen</translation>
    </message>
    <message>
        <source>pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>No DVD is open for this title.</source>
        <translation>Für diesen Titel ist keine DVD geöffnet.</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>Vorschau</translation>
    </message>
    <message>
        <source>Position</source>
        <translation>Position</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Abspielen</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
</context>
<context>
    <name>kestrel::TSourceList</name>
    <message>
        <source>Source files</source>
        <translation>Quelldateien</translation>
    </message>
</context>
<context>
    <name>kestrel::TfmDirectory</name>
    <message>
        <source>Brows</source>
        <translation>Durchsuchen</translation>
    </message>
    <message>
        <source>Please select an output directory:</source>
        <translation>Bitte wählen Sie einen Ausgabeordner:</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Output folder cannot be located in CD-ROM.Please select another folder.</source>
        <translation>Der Ausgabeordner darf nicht auf einer CD-ROM liegen. Bitte wählen Sie einen anderen Ordner.</translation>
    </message>
    <message>
        <source>Folders</source>
        <translation>Ordner</translation>
    </message>
</context>
<context>
    <name>kestrel::TfrmCover</name>
    <message>
        <source>DVD ripper and media converter</source>
        <translation>DVD-Ripper und Medienkonverter</translation>
    </message>
</context>
<context>
    <name>kestrel::TfrmCrop</name>
    <message>
        <source>Crop</source>
        <translation>Zuschneiden</translation>
    </message>
    <message>
        <source>Source File:</source>
        <translation>Quelldatei:</translation>
    </message>
    <message>
        <source>Time:</source>
        <translation>Zeit:</translation>
    </message>
    <message>
        <source>Length:</source>
        <translation>Länge:</translation>
    </message>
    <message>
        <source>Full screen</source>
        <translation>Vollbild</translation>
    </message>
    <message>
        <source>Letterbox</source>
        <translation>Letterbox</translation>
    </message>
    <message>
        <source>Pan and Scan</source>
        <translation>Pan-and-Scan</translation>
    </message>
    <message>
        <source>Center</source>
        <translation>Zentriert</translation>
    </message>
    <message>
        <source>Crop Size</source>
        <translation>Zuschnitt</translation>
    </message>
    <message>
        <source>Up</source>
        <translation>Oben</translation>
    </message>
    <message>
        <source>Down</source>
        <translation>Unten</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>Links</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>Rechts</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Zurücksetzen</translation>
    </message>
    <message>
        <source>&amp;Default</source>
        <translation>&amp;Standard</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warnung</translation>
    </message>
    <message>
        <source>%1.%2 Second</source>
        <translation>%1,%2 Sekunden</translation>
    </message>
    <message>
        <source>Detect</source>
        <translation>Erkennen</translation>
    </message>
    <message>
        <source>Find the black bars around the picture</source>
        <translation>Die schwarzen Balken um das Bild finden</translation>
    </message>
    <message>
        <source>The pictures of this source could not be read to find black bars.</source>
        <translation>Die Bilder dieser Quelle ließen sich nicht lesen, um schwarze Balken zu finden.</translation>
    </message>
</context>
<context>
    <name>kestrel::TfrmFileInfo</name>
    <message>
        <source>File infomation</source>
        <translation>Dateiinformationen</translation>
    </message>
    <message>
        <source>File Name:</source>
        <translation>Dateiname:</translation>
    </message>
    <message>
        <source>Duration:</source>
        <translation>Dauer:</translation>
    </message>
    <message>
        <source>Video </source>
        <translation>Video </translation>
    </message>
    <message>
        <source>Format:</source>
        <translation>Format:</translation>
    </message>
    <message>
        <source>Resloution:</source>
        <translation>Auflösung:</translation>
    </message>
    <message>
        <source>Frame Rate:</source>
        <translation>Bildrate:</translation>
    </message>
    <message>
        <source>Total Frame:</source>
        <translation>Bilder gesamt:</translation>
    </message>
    <message>
        <source>Bit Rate:</source>
        <translation>Bitrate:</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>Audio</translation>
    </message>
    <message>
        <source>Sample Rate:</source>
        <translation>Abtastrate:</translation>
    </message>
    <message>
        <source>Channel:</source>
        <translation>Kanäle:</translation>
    </message>
    <message>
        <source>&amp;Ok</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warnung</translation>
    </message>
    <message>
        <source>DVD Title %1</source>
        <translation>DVD-Titel %1</translation>
    </message>
</context>
<context>
    <name>kestrel::TfrmMain</name>
    <message>
        <source>No program could be found to open the folder %1.</source>
        <translation>Es wurde kein Programm gefunden, das den Ordner %1 öffnet.</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warnung</translation>
    </message>
    <message>
        <source>No web browser could be found to open %1.</source>
        <translation>Es wurde kein Webbrowser gefunden, der %1 öffnet.</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;Add</source>
        <translation>&amp;Hinzufügen</translation>
    </message>
    <message>
        <source>Se&amp;ttings</source>
        <translation>Einstellun&amp;gen</translation>
    </message>
    <message>
        <source>&amp;Start</source>
        <translation>&amp;Starten</translation>
    </message>
    <message>
        <source>&amp;Remove</source>
        <translation>Entfe&amp;rnen</translation>
    </message>
    <message>
        <source>&amp;Clear</source>
        <translation>&amp;Leeren</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>Beende&amp;n</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Bearbeiten</translation>
    </message>
    <message>
        <source>&amp;Crop</source>
        <translation>&amp;Zuschneiden</translation>
    </message>
    <message>
        <source>&amp;Trim</source>
        <translation>&amp;Kürzen</translation>
    </message>
    <message>
        <source>&amp;Video Effect &amp;&amp; Water Mark</source>
        <translation>&amp;Videoeffekt &amp;&amp; Wasserzeichen</translation>
    </message>
    <message>
        <source>Check &amp;All</source>
        <translation>&amp;Alle markieren</translation>
    </message>
    <message>
        <source>&amp;Uncheck All</source>
        <translation>Alle ab&amp;wählen</translation>
    </message>
    <message>
        <source>&amp;Reverse Check</source>
        <translation>Markierung &amp;umkehren</translation>
    </message>
    <message>
        <source>C&amp;heck</source>
        <translation>&amp;Markieren</translation>
    </message>
    <message>
        <source>U&amp;ncheck</source>
        <translation>A&amp;bwählen</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Hinzufügen</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Leeren</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Starten</translation>
    </message>
    <message>
        <source>Video Infomation</source>
        <translation>Videoinformationen</translation>
    </message>
    <message>
        <source>&amp;Tools</source>
        <translation>E&amp;xtras</translation>
    </message>
    <message>
        <source>&amp;Skin</source>
        <translation>&amp;Design</translation>
    </message>
    <message>
        <source>&amp;Preference</source>
        <translation>&amp;Voreinstellungen</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>&amp;Web Site</source>
        <translation>&amp;Webseite</translation>
    </message>
    <message>
        <source>&amp;Support and Contact</source>
        <translation>&amp;Support und Kontakt</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>Ü&amp;ber</translation>
    </message>
    <message>
        <source>Add F&amp;iles</source>
        <translation>Date&amp;ien hinzufügen</translation>
    </message>
    <message>
        <source>&amp;Add DVD</source>
        <translation>DVD hin&amp;zufügen</translation>
    </message>
    <message>
        <source>E&amp;dit</source>
        <translation>Bearbei&amp;ten</translation>
    </message>
    <message>
        <source>&amp;Settings</source>
        <translation>&amp;Einstellungen</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Resume</source>
        <translation>Fortsetzen</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Anhalten</translation>
    </message>
    <message>
        <source>Output Format:</source>
        <translation>Ausgabeformat:</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Output Folder:</source>
        <translation>Ausgabeordner:</translation>
    </message>
    <message>
        <source>Brows</source>
        <translation>Durchsuchen</translation>
    </message>
    <message>
        <source>Unable to write to %1</source>
        <translation>In %1 kann nicht geschrieben werden</translation>
    </message>
    <message>
        <source>Source</source>
        <translation>Quelle</translation>
    </message>
    <message>
        <source>Length</source>
        <translation>Länge</translation>
    </message>
    <message>
        <source>Trimmed Length</source>
        <translation>Gekürzte Länge</translation>
    </message>
    <message>
        <source>Destination File</source>
        <translation>Zieldatei</translation>
    </message>
    <message>
        <source>Progress</source>
        <translation>Fortschritt</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Über</translation>
    </message>
    <message>
        <source>Do you really want to exit?</source>
        <translation>Wollen Sie das Programm wirklich beenden?</translation>
    </message>
    <message>
        <source>DVD</source>
        <translation>DVD</translation>
    </message>
    <message>
        <source>Audio:</source>
        <translation>Audio:</translation>
    </message>
    <message>
        <source>Audio track</source>
        <translation>Tonspur</translation>
    </message>
    <message>
        <source>Subtitle:</source>
        <translation>Untertitel:</translation>
    </message>
    <message>
        <source>Subtitle</source>
        <translation>Untertitel</translation>
    </message>
    <message>
        <source>First chapter up</source>
        <translation>Erstes Kapitel höher</translation>
    </message>
    <message>
        <source>First chapter down</source>
        <translation>Erstes Kapitel niedriger</translation>
    </message>
    <message>
        <source>Last chapter up</source>
        <translation>Letztes Kapitel höher</translation>
    </message>
    <message>
        <source>Last chapter down</source>
        <translation>Letztes Kapitel niedriger</translation>
    </message>
    <message>
        <source>Rip Chapter from: </source>
        <translation>Kapitel rippen von: </translation>
    </message>
    <message>
        <source>First chapter</source>
        <translation>Erstes Kapitel</translation>
    </message>
    <message>
        <source>to</source>
        <translation>bis</translation>
    </message>
    <message>
        <source>Last chapter</source>
        <translation>Letztes Kapitel</translation>
    </message>
    <message>
        <source>Start converting</source>
        <translation>Umwandlung starten</translation>
    </message>
    <message>
        <source>Open a DVD folder or image</source>
        <translation>DVD-Ordner oder -Abbild öffnen</translation>
    </message>
    <message>
        <source>DVD folders and images (VIDEO_TS.IFO video_ts.ifo *.iso *.ISO);;All files (*)</source>
        <translation>DVD-Ordner und -Abbilder (VIDEO_TS.IFO video_ts.ifo *.iso *.ISO);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Add DVD Driver</source>
        <translation>DVD-Laufwerk hinzufügen</translation>
    </message>
    <message>
        <source>Add IFO Files</source>
        <translation>IFO-Dateien hinzufügen</translation>
    </message>
    <message>
        <source>Add DVD Folder or Image...</source>
        <translation>DVD-Ordner oder -Abbild hinzufügen...</translation>
    </message>
    <message>
        <source>No DVD drive found</source>
        <translation>Kein DVD-Laufwerk gefunden</translation>
    </message>
    <message>
        <source>The list cannot change while a batch runs.</source>
        <translation>Die Liste kann sich nicht ändern, während ein Stapel läuft.</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Dauer</translation>
    </message>
    <message>
        <source>Trim Length</source>
        <translation>Gekürzte Länge</translation>
    </message>
    <message>
        <source>Frame Size</source>
        <translation>Bildgröße</translation>
    </message>
    <message>
        <source>Video Format</source>
        <translation>Videoformat</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>Vorschau</translation>
    </message>
    <message>
        <source>Position</source>
        <translation>Position</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Abspielen</translation>
    </message>
    <message>
        <source>stop</source>
        <translation>anhalten</translation>
    </message>
    <message>
        <source>capture image</source>
        <translation>Standbild aufnehmen</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>Lautstärke</translation>
    </message>
    <message>
        <source>Mute</source>
        <translation>Stumm</translation>
    </message>
    <message>
        <source>Files cannot replace the DVD titles while a batch runs.</source>
        <translation>Dateien können die DVD-Titel nicht ersetzen, während ein Stapel läuft.</translation>
    </message>
    <message>
        <source>These files could not be opened and were not added:</source>
        <translation>Diese Dateien ließen sich nicht öffnen und wurden nicht hinzugefügt:</translation>
    </message>
    <message>
        <source>Please select a file by clicking the check box!</source>
        <translation>Bitte wählen Sie eine Datei über ihr Kontrollkästchen aus!</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>None of the checked sources could be converted:</source>
        <translation>Keine der markierten Quellen ließ sich umwandeln:</translation>
    </message>
    <message>
        <source>Show the output formats</source>
        <translation>Ausgabeformate zeigen</translation>
    </message>
    <message>
        <source>&lt;b&gt;%1&lt;/b&gt;%2&lt;br&gt;DVD ripper and media converter.&lt;br&gt;&lt;a href=&quot;%3&quot;&gt;%3&lt;/a&gt;</source>
        <translation>&lt;b&gt;%1&lt;/b&gt;%2&lt;br&gt;DVD-Ripper und Medienkonverter.&lt;br&gt;&lt;a href=&quot;%3&quot;&gt;%3&lt;/a&gt;</translation>
    </message>
    <message>
        <source>All audio tracks</source>
        <translation>Alle Tonspuren</translation>
    </message>
    <message>
        <source>All subtitles, as tracks</source>
        <translation>Alle Untertitel, als Spuren</translation>
    </message>
    <message>
        <source>%1 of %2 tracks</source>
        <translation>%1 von %2 Spuren</translation>
    </message>
    <message>
        <source>Choose tracks...</source>
        <translation>Spuren wählen...</translation>
    </message>
    <message>
        <source>Split into chapters</source>
        <translation>In Kapitel teilen</translation>
    </message>
    <message>
        <source>This profile copies the original streams without re-encoding; crop, zoom, effects and watermarks cannot apply.</source>
        <translation>Dieses Profil kopiert die Originaldatenströme ohne Neukodierung; Zuschnitt, Zoom, Effekte und Wasserzeichen lassen sich nicht anwenden.</translation>
    </message>
    <message>
        <source>Keeps: %1</source>
        <translation>Behält: %1</translation>
    </message>
    <message>
        <source>(%1 keeps %2)</source>
        <translation>(%1 behält %2)</translation>
    </message>
    <message>
        <source>One file per chapter.</source>
        <translation>Eine Datei pro Kapitel.</translation>
    </message>
    <message>
        <source>Main feature: the longest title of the disc.</source>
        <translation>Hauptfilm: der längste Titel der DVD.</translation>
    </message>
    <message>
        <source>Choose trac&amp;ks...</source>
        <translation>Spu&amp;ren wählen...</translation>
    </message>
    <message>
        <source>S&amp;plit into Chapters</source>
        <translation>In &amp;Kapitel teilen</translation>
    </message>
</context>
<context>
    <name>kestrel::TfrmPreference</name>
    <message>
        <source>Preference</source>
        <translation>Voreinstellungen</translation>
    </message>
    <message>
        <source>Snapshot</source>
        <translation>Standbild</translation>
    </message>
    <message>
        <source>Snapshot folder:</source>
        <translation>Standbildordner:</translation>
    </message>
    <message>
        <source>&amp;Brows</source>
        <translation>&amp;Durchsuchen</translation>
    </message>
    <message>
        <source>Snapshot size:</source>
        <translation>Standbildgröße:</translation>
    </message>
    <message>
        <source>Small Size</source>
        <translation>Klein</translation>
    </message>
    <message>
        <source>Full Size</source>
        <translation>Volle Größe</translation>
    </message>
    <message>
        <source>Snapshot format:</source>
        <translation>Standbildformat:</translation>
    </message>
    <message>
        <source>BMP</source>
        <translation>BMP</translation>
    </message>
    <message>
        <source>JPG</source>
        <translation>JPG</translation>
    </message>
    <message>
        <source>Jpg Compression Quality:</source>
        <translation>JPG-Kompressionsqualität:</translation>
    </message>
    <message>
        <source>The higher the value, the better the picture and the larger the file: from 1 to 100.</source>
        <translation>Je höher der Wert, desto besser das Bild und desto größer die Datei: von 1 bis 100.</translation>
    </message>
    <message>
        <source>(The higher the value, the better the image quality.)</source>
        <translation>(Je höher der Wert, desto besser die Bildqualität.)</translation>
    </message>
    <message>
        <source>Work priority</source>
        <translation>Arbeitspriorität</translation>
    </message>
    <message>
        <source>Idle</source>
        <translation>Leerlauf</translation>
    </message>
    <message>
        <source>Normal</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>Lower</source>
        <translation>Niedriger</translation>
    </message>
    <message>
        <source>Lowest</source>
        <translation>Niedrigste</translation>
    </message>
    <message>
        <source>&amp;Default</source>
        <translation>&amp;Standard</translation>
    </message>
    <message>
        <source>&amp;Ok</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Abbrechen</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warnung</translation>
    </message>
    <message>
        <source>O&amp;pen</source>
        <translation>Ö&amp;ffnen</translation>
    </message>
</context>
<context>
    <name>kestrel::TfrmProgress</name>
    <message>
        <source>Progress</source>
        <translation>Fortschritt</translation>
    </message>
    <message>
        <source>Current Time:</source>
        <translation>Aktuelle Zeit:</translation>
    </message>
    <message>
        <source>Length:</source>
        <translation>Länge:</translation>
    </message>
    <message>
        <source>File Size:</source>
        <translation>Dateigröße:</translation>
    </message>
    <message>
        <source>Progress:</source>
        <translation>Fortschritt:</translation>
    </message>
    <message>
        <source>File:</source>
        <translation>Datei:</translation>
    </message>
    <message>
        <source>Speed:</source>
        <translation>Geschwindigkeit:</translation>
    </message>
    <message>
        <source>Time Left:</source>
        <translation>Restzeit:</translation>
    </message>
    <message>
        <source>Shut down computer after conversion</source>
        <translation>Computer nach der Umwandlung ausschalten</translation>
    </message>
    <message>
        <source>Open the output folder after conversion</source>
        <translation>Ausgabeordner nach der Umwandlung öffnen</translation>
    </message>
    <message>
        <source>Save snapshot picture</source>
        <translation>Standbild speichern</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Resume</source>
        <translation>Fortsetzen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>kestrel::TfrmSettings</name>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Output Format:</source>
        <translation>Ausgabeformat:</translation>
    </message>
    <message>
        <source>&amp;Default</source>
        <translation>&amp;Standard</translation>
    </message>
    <message>
        <source>&amp;Ok</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Abbrechen</translation>
    </message>
    <message>
        <source>This profile copies the original video, audio and subtitle streams without re-encoding, so it has nothing to set. Crop, zoom, effects and watermarks cannot apply to its rows.</source>
        <translation>Dieses Profil kopiert die Original-Video-, Audio- und Untertitelströme ohne Neukodierung und hat daher nichts einzustellen. Zuschnitt, Zoom, Effekte und Wasserzeichen lassen sich auf seine Zeilen nicht anwenden.</translation>
    </message>
</context>
<context>
    <name>kestrel::TfrmTrackChoice</name>
    <message>
        <source>mono</source>
        <translation>mono</translation>
    </message>
    <message>
        <source>stereo</source>
        <translation>stereo</translation>
    </message>
    <message>
        <source>%1 channels</source>
        <translation>%1 Kanäle</translation>
    </message>
    <message>
        <source>Choose Tracks - %1</source>
        <translation>Spuren wählen - %1</translation>
    </message>
    <message>
        <source>Audio tracks</source>
        <translation>Tonspuren</translation>
    </message>
    <message>
        <source>Track</source>
        <translation>Spur</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Sprache</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>Channels</source>
        <translation>Kanäle</translation>
    </message>
    <message>
        <source>Subtitles</source>
        <translation>Untertitel</translation>
    </message>
    <message>
        <source>Burn in</source>
        <translation>Einbrennen</translation>
    </message>
    <message>
        <source>%1 holds one audio track.</source>
        <translation>%1 fasst eine Tonspur.</translation>
    </message>
    <message>
        <source>%1 holds %2 audio tracks.</source>
        <translation>%1 fasst %2 Tonspuren.</translation>
    </message>
    <message>
        <source>%1 holds no subtitle tracks.</source>
        <translation>%1 fasst keine Untertitelspuren.</translation>
    </message>
    <message>
        <source>%1 holds no subtitle tracks; a subtitle can only be burnt into the picture.</source>
        <translation>%1 fasst keine Untertitelspuren; ein Untertitel kann nur ins Bild eingebrannt werden.</translation>
    </message>
    <message>
        <source>This profile copies the original streams without re-encoding, so no subtitle can be burnt into the picture.</source>
        <translation>Dieses Profil kopiert die Originaldatenströme ohne Neukodierung, daher kann kein Untertitel ins Bild eingebrannt werden.</translation>
    </message>
    <message>
        <source>Choose at least one audio track.</source>
        <translation>Wählen Sie mindestens eine Tonspur.</translation>
    </message>
</context>
<context>
    <name>kestrel::TfrmTrim</name>
    <message>
        <source>Trim</source>
        <translation>Kürzen</translation>
    </message>
    <message>
        <source>&lt;- &amp;Set Start</source>
        <translation>&lt;- &amp;Anfang setzen</translation>
    </message>
    <message>
        <source>Set &amp;End -&gt;</source>
        <translation>&amp;Ende setzen -&gt;</translation>
    </message>
    <message>
        <source>&amp;Reset</source>
        <translation>&amp;Zurücksetzen</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Trim   %1</source>
        <translation>Kürzen   %1</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warnung</translation>
    </message>
    <message>
        <source>Duration:    %1</source>
        <translation>Dauer:    %1</translation>
    </message>
    <message>
        <source>Time:    %1</source>
        <translation>Zeit:    %1</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Anfang</translation>
    </message>
    <message>
        <source>End</source>
        <translation>Ende</translation>
    </message>
</context>
<context>
    <name>kestrel::TfrmWaterMark</name>
    <message>
        <source>Water Mark</source>
        <translation>Wasserzeichen</translation>
    </message>
    <message>
        <source>Add Image</source>
        <translation>Bild hinzufügen</translation>
    </message>
    <message>
        <source>Pictures (*.bmp *.png *.jpg *.jpeg);;Bitmap files (*.bmp)</source>
        <translation>Bilder (*.bmp *.png *.jpg *.jpeg);;Bitmap-Dateien (*.bmp)</translation>
    </message>
    <message>
        <source>Watermark</source>
        <translation>Wasserzeichen</translation>
    </message>
    <message>
        <source>Effect</source>
        <translation>Effekt</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>&amp;Ok</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Abbrechen</translation>
    </message>
    <message>
        <source>Add Text</source>
        <translation>Text hinzufügen</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Up</source>
        <translation>Nach oben</translation>
    </message>
    <message>
        <source>Down</source>
        <translation>Nach unten</translation>
    </message>
    <message>
        <source>Font:</source>
        <translation>Schrift:</translation>
    </message>
    <message>
        <source>Font Size:</source>
        <translation>Schriftgröße:</translation>
    </message>
    <message>
        <source>Font Color:</source>
        <translation>Schriftfarbe:</translation>
    </message>
    <message>
        <source>Font Style:</source>
        <translation>Schriftstil:</translation>
    </message>
    <message>
        <source>Bold</source>
        <translation>Fett</translation>
    </message>
    <message>
        <source>Italic</source>
        <translation>Kursiv</translation>
    </message>
    <message>
        <source>Underline</source>
        <translation>Unterstrichen</translation>
    </message>
    <message>
        <source>Strikeout</source>
        <translation>Durchgestrichen</translation>
    </message>
    <message>
        <source>Font background color</source>
        <translation>Hintergrundfarbe der Schrift</translation>
    </message>
    <message>
        <source>Background color</source>
        <translation>Hintergrundfarbe</translation>
    </message>
    <message>
        <source>Transparent</source>
        <translation>Transparent</translation>
    </message>
    <message>
        <source>Horizontal Position:</source>
        <translation>Horizontale Position:</translation>
    </message>
    <message>
        <source>Vertical Position:</source>
        <translation>Vertikale Position:</translation>
    </message>
    <message>
        <source>Transparency:</source>
        <translation>Transparenz:</translation>
    </message>
    <message>
        <source>Start time:</source>
        <translation>Startzeit:</translation>
    </message>
    <message>
        <source>End Time:</source>
        <translation>Endzeit:</translation>
    </message>
    <message>
        <source>Brightness:</source>
        <translation>Helligkeit:</translation>
    </message>
    <message>
        <source>Contrast:</source>
        <translation>Kontrast:</translation>
    </message>
    <message>
        <source>Saturation:</source>
        <translation>Sättigung:</translation>
    </message>
    <message>
        <source>Exposure:</source>
        <translation>Belichtung:</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Zurücksetzen</translation>
    </message>
    <message>
        <source>Process  Added Text</source>
        <translation>Hinzugefügten Text bearbeiten</translation>
    </message>
    <message>
        <source>Process  Added Image</source>
        <translation>Hinzugefügtes Bild bearbeiten</translation>
    </message>
    <message>
        <source>Auto adjust:</source>
        <translation>Automatisch anpassen:</translation>
    </message>
    <message>
        <source>Audio adjust</source>
        <translation>Audio anpassen</translation>
    </message>
    <message>
        <source>Source Preview</source>
        <translation>Quellvorschau</translation>
    </message>
    <message>
        <source>Play Time</source>
        <translation>Spielzeit</translation>
    </message>
    <message>
        <source>Length</source>
        <translation>Länge</translation>
    </message>
    <message>
        <source>Water Mark  </source>
        <translation>Wasserzeichen  </translation>
    </message>
    <message>
        <source>Cannot read the watermark image %1: %2</source>
        <translation>Das Wasserzeichenbild %1 kann nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warnung</translation>
    </message>
    <message>
        <source>Cannot read the picture %1: %2</source>
        <translation>Das Bild %1 kann nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>Duration:    </source>
        <translation>Dauer:    </translation>
    </message>
    <message>
        <source>Time:    </source>
        <translation>Zeit:    </translation>
    </message>
    <message>
        <source>Set the period of time when a watermark will be 
show in the video</source>
        <translation>Legen Sie den Zeitraum fest, in dem ein Wasserzeichen
im Video erscheint</translation>
    </message>
    <message>
        <source>Watermark layers</source>
        <translation>Wasserzeichenebenen</translation>
    </message>
    <message>
        <source>Start one second earlier</source>
        <translation>Anfang eine Sekunde früher</translation>
    </message>
    <message>
        <source>Start one second later</source>
        <translation>Anfang eine Sekunde später</translation>
    </message>
    <message>
        <source>End one second earlier</source>
        <translation>Ende eine Sekunde früher</translation>
    </message>
    <message>
        <source>End one second later</source>
        <translation>Ende eine Sekunde später</translation>
    </message>
</context>
</TS>
