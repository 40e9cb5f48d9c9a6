<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" sourcelanguage="en">
<context>
    <name>CoreTexts</name>
    <message>
        <source>Warning</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Message</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Input Error!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DVD Title %1 in %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DVD Title %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Default</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Title #%1 is invalid: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Title #%1 is invalid</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No DVD title(s) found. Maybe not a valid DVD.
%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No DVD title(s) found. Maybe not a valid DVD.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can&apos;t find a DVD Disk!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1. Users who may read the drive are in the group &quot;%2&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The DVD plug-in refused to start.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the crop leaves %1x%2 of the %3x%4 picture; at least 10x10 must be left</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot create output directory:%1.It will create default directory %2!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The path %1 is not a valid directory.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You login as %1 .You don&apos;t have permission to write to directory:%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unable to write to %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 Second</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 kb</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (batch %2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 fps, %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1x real time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancelled%1: the output is incomplete: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>read error at %1 of %2; the partial output is kept: %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed%1: %2; the output is incomplete: %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> at %1 %</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>stopped before the output had picture and sound; nothing is kept</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>skipped; nothing is written</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Microsoft xbox 360</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>General Video formates</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>General Audio formates</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error output Video Size.Use the default size 320x240?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please enter numerical.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Frame Size is not a valid value!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Frame Size must be a multiple of 2.
The correct value:%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Video BitRate is not a valid value!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Audio SampleRate is not a valid value!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Audio BitRate is not a valid value!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a valid integer value</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a valid floating point value</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot read the watermark image %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot draw the watermark text &quot;%1&quot;: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>watermark layers cannot be drawn here</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it holds no picture</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>its picture format cannot be decoded</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>its picture cannot be decoded</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>its picture format cannot be converted</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>texts are drawn only by the program</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is a folder, not a file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is a named pipe, not a file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is not a regular file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: could not find codec parameters</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: could not open codecs, no stream to play.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>nothing could be decoded from the input, so nothing was written</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Engine libraries are not loaded.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Load library %1 error: %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>kestrel::Skins</name>
    <message>
        <source>Default</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Gray</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Orange</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Purple</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Red</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Green</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Light blue</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>kestrel::SnapshotWriter</name>
    <message>
        <source>Cannot save the snapshot %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Warning</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>kestrel::SourceFileFilter</name>
    <message>
        <source>All Supported Video Formats</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All Supported Audio Formats</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>AVI files (*.avi)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MPEG4 files (*.mp4)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MPEG files (*.mpg,*.mpeg)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>3GP files (*.3gp,*.3g2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Itunes Video files (*.m4v)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Windows Media files (*.wmv,*.asf)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Real Media files (*.rm,*.rmvb)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Video CD files (*.dat)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quick Time files (*.mov)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Flash Video files (*.flv)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Matroska Video files (*.mkv)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MJPEG Video files (*.mjpg,*.mjpeg)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Animated GIF files (*.gif)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>H.264/MPEG4 AVC Video files (*.mts,*.m2ts)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DVD video object files (*.vob)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MPEG-1 Video files (*.mpv)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Video Transport Stream files (*.ts)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TP Video files (*.tp)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Maceomeida Flash files (*.swf)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MP3 Audio files (*.mp3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Advanced Audio Coding files (*.aac)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Monkey&apos;s Audio files (*.ape)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ogg Vorbis Audio files (*.ogg)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Windows Media Audio files (*.wma)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MusePack Audio files (*.mpc)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MPEG Audio files (*.mpa)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MPEG-4 Audio files (*.m4a)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Matroska Audio files (*.mka)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DTS Audio files (*.dts)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Audio Codec 3 files (*.ac3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Speex Audio files (*.spx)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Real Audio files (*.ra,*.ram)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MPEG Layer II Compressed Audio files (*.mp2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All files (*.*)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>kestrel::TBatchRun</name>
    <message>
        <source>Powering off is not available here.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancelled</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The computer could not be powered off: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Warning</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>kestrel::TColorBox</name>
    <message>
        <source>Black</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Maroon</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Green</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Olive</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Navy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Purple</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Teal</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Gray</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Silver</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Red</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lime</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Yellow</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Blue</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fuchsia</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Aqua</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>White</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Money Green</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sky Blue</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cream</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Medium Gray</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>kestrel::TEncodingParameterGroups</name>
    <message>
        <source>Frame Size:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>BitRate (Kbps):</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Encoder:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>FrameRate (Fps):</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zoom:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SampleRate (Hz):</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Channel:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Volume:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Video Options</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Audio Options</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Full screen</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Letterbox</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pan and Scan</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Warning</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quality:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Speed:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Deinterlace:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Crop:</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>kestrel::TFrameStepButtons</name>
    <message>
        <source>one frame back (,)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>One frame back</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>one frame forward (.)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>One frame forward</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>kestrel::TFreedesktopSession</name>
    <message>
        <source>Converting a batch</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Conversion finished</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Conversion ended</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 finished, %2 failed, %3 stopped</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Folder</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>kestrel::TLogindPowerControl</name>
    <message>
        <source>The system&apos;s login manager cannot be reached: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The system&apos;s login manager did not answer: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This user may not power the computer off.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This system cannot power off.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>kestrel::TProfileListBox</name>
    <message>
        <source> (unavailable)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>kestrel::TQtLayerSource</name>
    <message>
        <source>the box is too large</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>kestrel::TRowPlayerPanel</name>
    <message>
        <source>play</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>pause</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No DVD is open for this title.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Preview</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Position</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Play</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pause</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>kestrel::TSourceList</name>
    <message>
        <source>Source files</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>kestrel::TfmDirectory</name>
    <message>
        <source>Brows</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please select an output directory:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ok</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Output folder cannot be located in CD-ROM.Please select another folder.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Folders</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>kestrel::TfrmCover</name>
    <message>
        <source>DVD ripper and media converter</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>kestrel::TfrmCrop</name>
    <message>
        <source>Crop</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Source File:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Time:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Length:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Full screen</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Letterbox</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pan and Scan</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Center</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Crop Size</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Up</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Down</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Left</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Right</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reset</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Default</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ok</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Warning</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1.%2 Second</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Detect</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Find the black bars around the picture</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The pictures of this source could not be read to find black bars.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>kestrel::TfrmFileInfo</name>
    <message>
        <source>File infomation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File Name:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Duration:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Video </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Format:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Resloution:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Frame Rate:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Total Frame:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bit Rate:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Audio</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sample Rate:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Channel:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Ok</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Warning</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DVD Title %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>kestrel::TfrmMain</name>
    <message>
        <source>No program could be found to open the folder %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Warning</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No web browser could be found to open %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Add</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Se&amp;ttings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Start</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Remove</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Clear</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Crop</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Trim</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Video Effect &amp;&amp; Water Mark</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check &amp;All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Uncheck All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Reverse Check</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>C&amp;heck</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>U&amp;ncheck</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Video Infomation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Tools</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Skin</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Preference</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Web Site</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Support and Contact</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add F&amp;iles</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Add DVD</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>E&amp;dit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pause</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Resume</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Output Format:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Output Folder:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Brows</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unable to write to %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Source</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Length</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Trimmed Length</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Destination File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Progress</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>About</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you really want to exit?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DVD</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Audio:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Audio track</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Subtitle:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Subtitle</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>First chapter up</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>First chapter down</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Last chapter up</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Last chapter down</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rip Chapter from: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>First chapter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>to</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Last chapter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start converting</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open a DVD folder or image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DVD folders and images (VIDEO_TS.IFO video_ts.ifo *.iso *.ISO);;All files (*)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add DVD Driver</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add IFO Files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add DVD Folder or Image...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No DVD drive found</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The list cannot change while a batch runs.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Duration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Trim Length</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Frame Size</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Video Format</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Preview</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Position</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Play</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>stop</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>capture image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Volume</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mute</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Files cannot replace the DVD titles while a batch runs.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>These files could not be opened and were not added:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please select a file by clicking the check box!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>None of the checked sources could be converted:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show the output formats</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;b&gt;%1&lt;/b&gt;%2&lt;br&gt;DVD ripper and media converter.&lt;br&gt;&lt;a href=&quot;%3&quot;&gt;%3&lt;/a&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All audio tracks</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All subtitles, as tracks</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 of %2 tracks</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose tracks...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Split into chapters</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This profile copies the original streams without re-encoding; crop, zoom, effects and watermarks cannot apply.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keeps: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>(%1 keeps %2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>One file per chapter.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Main feature: the longest title of the disc.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose trac&amp;ks...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>S&amp;plit into Chapters</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>kestrel::TfrmPreference</name>
    <message>
        <source>Preference</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Snapshot</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Snapshot folder:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Brows</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Snapshot size:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Small Size</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Full Size</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Snapshot format:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>BMP</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>JPG</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Jpg Compression Quality:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The higher the value, the better the picture and the larger the file: from 1 to 100.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>(The higher the value, the better the image quality.)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Work priority</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Idle</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Normal</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lower</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lowest</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Default</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Ok</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Warning</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>O&amp;pen</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>kestrel::TfrmProgress</name>
    <message>
        <source>Progress</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Current Time:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Length:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File Size:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Progress:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Speed:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Time Left:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Shut down computer after conversion</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open the output folder after conversion</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save snapshot picture</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pause</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Resume</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>kestrel::TfrmSettings</name>
    <message>
        <source>Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Output Format:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Default</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Ok</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This profile copies the original video, audio and subtitle streams without re-encoding, so it has nothing to set. Crop, zoom, effects and watermarks cannot apply to its rows.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>kestrel::TfrmTrackChoice</name>
    <message>
        <source>mono</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>stereo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 channels</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose Tracks - %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Audio tracks</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Track</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Language</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Format</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Channels</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Subtitles</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Burn in</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 holds one audio track.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 holds %2 audio tracks.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 holds no subtitle tracks.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 holds no subtitle tracks; a subtitle can only be burnt into the picture.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This profile copies the original streams without re-encoding, so no subtitle can be burnt into the picture.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose at least one audio track.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>kestrel::TfrmTrim</name>
    <message>
        <source>Trim</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;- &amp;Set Start</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set &amp;End -&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Reset</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ok</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Trim   %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Warning</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Duration:    %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Time:    %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>End</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>kestrel::TfrmWaterMark</name>
    <message>
        <source>Water Mark</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add Image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pictures (*.bmp *.png *.jpg *.jpeg);;Bitmap files (*.bmp)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Watermark</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Effect</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Ok</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add Text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Up</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Down</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Font:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Font Size:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Font Color:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Font Style:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bold</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Italic</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Underline</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Strikeout</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Font background color</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Background color</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Transparent</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Horizontal Position:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Vertical Position:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Transparency:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start time:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>End Time:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Brightness:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Contrast:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Saturation:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Exposure:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reset</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Process  Added Text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Process  Added Image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Auto adjust:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Audio adjust</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Source Preview</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Play Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Length</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Water Mark  </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot read the watermark image %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Warning</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot read the picture %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Duration:    </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Time:    </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set the period of time when a watermark will be 
show in the video</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Watermark layers</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start one second earlier</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start one second later</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>End one second earlier</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>End one second later</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
