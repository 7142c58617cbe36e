<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>AboutController</name>
    <message>
        <source>No program was found to open the user guide (the package xdg-utils provides one). The guide is:
%1</source>
        <translation>No program was found to open the user guide (the package xdg-utils provides one). The guide is:
%1</translation>
    </message>
    <message>
        <source>The desktop could not open the user guide (its opener ended with status %1). The guide is:
%2</source>
        <translation>The desktop could not open the user guide (its opener ended with status %1). The guide is:
%2</translation>
    </message>
</context>
<context>
    <name>ControlCatalogue</name>
    <message>
        <source>--- 支援的硬體控制參數 ---</source>
        <translation>--- Supported hardware controls ---</translation>
    </message>
    <message>
        <source>%1: %2 到 %3 (步進 %4) default %5 flag:%6</source>
        <translation>%1: %2 to %3 (step %4) default %5 flags:%6</translation>
    </message>
    <message>
        <source>%1: not support</source>
        <translation>%1: not supported</translation>
    </message>
    <message>
        <source>VideoProcAmp, %1 , value: %2</source>
        <translation>Video setting %1: %2</translation>
    </message>
    <message>
        <source>CameraControl, %1 , value: %2</source>
        <translation>Camera control %1: %2</translation>
    </message>
    <message>
        <source>Set Auto, %1 ,Auto </source>
        <translation>%1: automatic</translation>
    </message>
    <message>
        <source>Set Auto, %1 ,Manual </source>
        <translation>%1: manual</translation>
    </message>
    <message>
        <source>此設備不支援標準屬性頁。</source>
        <translation>This device offers no standard property pages.</translation>
    </message>
</context>
<context>
    <name>ControlPanel</name>
    <message>
        <source>Brightness</source>
        <translation>Brightness</translation>
    </message>
    <message>
        <source>Contrast</source>
        <translation>Contrast</translation>
    </message>
    <message>
        <source>Hue</source>
        <translation>Hue</translation>
    </message>
    <message>
        <source>Saturation</source>
        <translation>Saturation</translation>
    </message>
    <message>
        <source>Sharpness</source>
        <translation>Sharpness</translation>
    </message>
    <message>
        <source>Gamma</source>
        <translation>Gamma</translation>
    </message>
    <message>
        <source>ColorEnable</source>
        <translation>Colour</translation>
    </message>
    <message>
        <source>WhiteBalance</source>
        <translation>White balance</translation>
    </message>
    <message>
        <source>BacklightCompensation</source>
        <translation>Backlight compensation</translation>
    </message>
    <message>
        <source>Gain</source>
        <translation>Gain</translation>
    </message>
    <message>
        <source>Pan</source>
        <translation>Pan</translation>
    </message>
    <message>
        <source>Tilt</source>
        <translation>Tilt</translation>
    </message>
    <message>
        <source>Roll</source>
        <translation>Roll</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>Zoom</translation>
    </message>
    <message>
        <source>Exposure</source>
        <translation>Exposure</translation>
    </message>
    <message>
        <source>Iris</source>
        <translation>Iris</translation>
    </message>
    <message>
        <source>Focus</source>
        <translation>Focus</translation>
    </message>
    <message>
        <source>%1 auto</source>
        <translation>%1 auto</translation>
    </message>
</context>
<context>
    <name>ControlValueItems</name>
    <message>
        <source>Keep Control Values</source>
        <translation>&amp;Keep Control Values</translation>
    </message>
    <message>
        <source>Hold Kept Values</source>
        <translation>&amp;Hold Kept Values</translation>
    </message>
    <message>
        <source>Keep Values in the Background</source>
        <translation>Keep Values in the &amp;Background</translation>
    </message>
    <message>
        <source>Export Control Values...</source>
        <translation>Expor&amp;t Control Values...</translation>
    </message>
    <message>
        <source>Import Control Values...</source>
        <translation>&amp;Import Control Values...</translation>
    </message>
</context>
<context>
    <name>FrameRateController</name>
    <message>
        <source>Frame rate</source>
        <translation>Frame rate</translation>
    </message>
    <message>
        <source>Frames per second the camera is asked for when the capture starts</source>
        <translation>Frames per second the camera is asked for when the capture starts</translation>
    </message>
</context>
<context>
    <name>lensorva::CameraController</name>
    <message>
        <source>Double-click or press Enter to switch to this format</source>
        <translation>Double-click or press Enter to switch to this format</translation>
    </message>
</context>
<context>
    <name>lensorva::CaptureController</name>
    <message>
        <source>請先從列表中選擇一個解析度</source>
        <translation>Please choose a resolution from the list first.</translation>
    </message>
</context>
<context>
    <name>lensorva::FolderNotice</name>
    <message>
        <source>Open Folder</source>
        <translation>Open Folder</translation>
    </message>
</context>
<context>
    <name>lensorva::FullScreenView</name>
    <message>
        <source>F&amp;ull Screen</source>
        <translation>F&amp;ull Screen</translation>
    </message>
    <message>
        <source>Show the picture alone on the whole screen (F11 or Esc: back)</source>
        <translation>Show the picture alone on the whole screen (F11 or Esc: back)</translation>
    </message>
</context>
<context>
    <name>lensorva::ControlPanelController</name>
    <message>
        <source>Show unsupported controls</source>
        <translation>Show unsupported controls</translation>
    </message>
</context>
<context>
    <name>lensorva::KeptValuesController</name>
    <message>
        <source>Control values (*.ini);;All files (*)</source>
        <translation>Control values (*.ini);;All files (*)</translation>
    </message>
    <message>
        <source>Export Control Values</source>
        <translation>Export Control Values</translation>
    </message>
    <message>
        <source>Import Control Values</source>
        <translation>Import Control Values</translation>
    </message>
</context>
<context>
    <name>lensorva::MeasurementsController</name>
    <message>
        <source>Measurements</source>
        <translation>Me&amp;asurements</translation>
    </message>
    <message>
        <source>Focus peaking</source>
        <translation>Focus &amp;Peaking</translation>
    </message>
    <message>
        <source>Show the histogram, clipping and sharpness of the picture</source>
        <translation>Show the histogram, clipping and sharpness of the picture</translation>
    </message>
    <message>
        <source>Mark sharp edges over the view (not in saved pictures)</source>
        <translation>Mark sharp edges over the view (not in saved pictures)</translation>
    </message>
</context>
<context>
    <name>lensorva::RecordingController</name>
    <message>
        <source>Record Video</source>
        <translation>Record Video</translation>
    </message>
    <message>
        <source>Recorded %1</source>
        <translation>Recorded %1</translation>
    </message>
    <message>
        <source>Start capture first</source>
        <translation>Start capture first</translation>
    </message>
</context>
<context>
    <name>lensorva::RemoteControl</name>
    <message>
        <source>The remote control is off: %1.
Remove it and start Lensorva again.</source>
        <translation>The remote control is off: %1.
Remove it and start Lensorva again.</translation>
    </message>
</context>
<context>
    <name>lensorva::SnapshotController</name>
    <message>
        <source>All (*.png *.jpg *.bmp *.gif *.tiff)</source>
        <translation>All pictures (*.png *.jpg *.bmp *.gif *.tiff)</translation>
    </message>
    <message>
        <source>JPEG Image File (*.jpg)</source>
        <translation>JPEG image (*.jpg)</translation>
    </message>
    <message>
        <source>Bitmaps (*.bmp)</source>
        <translation>Bitmap (*.bmp)</translation>
    </message>
    <message>
        <source>PNG Portable Network Graphics (*.png)</source>
        <translation>PNG image (*.png)</translation>
    </message>
    <message>
        <source>GIF Graphics Interchange Format (*.gif)</source>
        <translation>GIF image (*.gif)</translation>
    </message>
    <message>
        <source>TIFF Image File (*.tiff)</source>
        <translation>TIFF image (*.tiff)</translation>
    </message>
    <message>
        <source>Save Image Now</source>
        <translation>Save Image &amp;Now</translation>
    </message>
    <message>
        <source>Saves the picture into the snapshot folder without asking for a name</source>
        <translation>Saves the picture into the snapshot folder without asking for a name</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>Unknown error</translation>
    </message>
    <message>
        <source>Cannot make the folder %1</source>
        <translation>Cannot make the folder %1</translation>
    </message>
    <message>
        <source>Saved %1</source>
        <translation>Saved %1</translation>
    </message>
    <message>
        <source>Copied %1x%2 picture</source>
        <translation>Copied %1x%2 picture</translation>
    </message>
</context>
<context>
    <name>lensorva::TAboutBox</name>
    <message>
        <source>The signature of %1 could not be checked: no publisher key is set (PublicKey in the section Update of Settings.ini). The file was not opened.</source>
        <translation>The signature of %1 could not be checked: no publisher key is set (PublicKey in the section Update of Settings.ini). The file was not opened.</translation>
    </message>
    <message>
        <source>The signature of %1 could not be checked: the publisher key (PublicKey in the section Update of Settings.ini) is not 64 hexadecimal digits. The file was not opened.</source>
        <translation>The signature of %1 could not be checked: the publisher key (PublicKey in the section Update of Settings.ini) is not 64 hexadecimal digits. The file was not opened.</translation>
    </message>
    <message>
        <source>The signature of %1 did not verify. The file was not opened.</source>
        <translation>The signature of %1 did not verify. The file was not opened.</translation>
    </message>
    <message>
        <source>About xxx</source>
        <translation>About</translation>
    </message>
    <message>
        <source>More Online information </source>
        <translation>More information online</translation>
    </message>
    <message>
        <source>Check for Update</source>
        <translation>Check for Updates</translation>
    </message>
    <message>
        <source>About %1</source>
        <translation>About %1</translation>
    </message>
    <message>
        <source>Checking for updates...</source>
        <translation>Checking for updates...</translation>
    </message>
    <message>
        <source>Version: </source>
        <translation>Version </translation>
    </message>
    <message>
        <source><byte value="xd"/>
available online</source>
        <translation><byte value="xd"/>
is available online</translation>
    </message>
    <message>
        <source>Web site upgrade not available.</source>
        <translation>No update available</translation>
    </message>
    <message>
        <source>Downloading %1</source>
        <translation>Downloading %1</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>File: </source>
        <translation>File: </translation>
    </message>
    <message>
        <source><byte value="xd"/>
Version: </source>
        <translation><byte value="xd"/>
Version: </translation>
    </message>
    <message>
        <source><byte value="xd"/>
download online?</source>
        <translation><byte value="xd"/>
Download it now?</translation>
    </message>
    <message>
        <source>Error while downloading </source>
        <translation>Error while downloading </translation>
    </message>
    <message>
        <source>: is a link, a folder or another kind of file; it was left alone</source>
        <translation>: is a link, a folder or another kind of file; it was left alone</translation>
    </message>
    <message>
        <source><byte value="xd"/>
The file is larger than %1 MiB (MaxBuildMiB in the section Update of Settings.ini).</source>
        <translation><byte value="xd"/>
The file is larger than %1 MiB (MaxBuildMiB in the section Update of Settings.ini).</translation>
    </message>
    <message>
        <source>Update check not set up</source>
        <translation>Update check not set up</translation>
    </message>
</context>
<context>
    <name>lensorva::TCameraSettingsDialog</name>
    <message>
        <source>Camera Settings</source>
        <translation>Camera Settings</translation>
    </message>
    <message>
        <source>%1: the device did not accept %2</source>
        <translation>%1: the device did not accept %2</translation>
    </message>
</context>
<context>
    <name>lensorva::TForm1</name>
    <message>
        <source>Enum</source>
        <translation>Enumerate</translation>
    </message>
    <message>
        <source>Reset_to_Default</source>
        <translation>&amp;Reset to Defaults</translation>
    </message>
    <message>
        <source>Camera Settings DialogBox</source>
        <translation>Camera Se&amp;ttings...</translation>
    </message>
    <message>
        <source>One_click_Pimple (一鍵擠痘痘)</source>
        <translation>&amp;One-Click Skin Close-up</translation>
    </message>
    <message>
        <source>&amp;Device</source>
        <translation>&amp;Device</translation>
    </message>
    <message>
        <source>&amp;Enumlation</source>
        <translation>&amp;Enumerate</translation>
    </message>
    <message>
        <source>&amp;Start</source>
        <translation>&amp;Start</translation>
    </message>
    <message>
        <source>Sto&amp;p</source>
        <translation>Sto&amp;p</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>Image</source>
        <translation>&amp;Image</translation>
    </message>
    <message>
        <source>Save Image</source>
        <translation>&amp;Save Image...</translation>
    </message>
    <message>
        <source>Copy Image to Clipboard</source>
        <translation>&amp;Copy Image to Clipboard</translation>
    </message>
    <message>
        <source>Normal</source>
        <translation>&amp;Normal</translation>
    </message>
    <message>
        <source>Mirror</source>
        <translation>&amp;Mirror</translation>
    </message>
    <message>
        <source>upsidedown</source>
        <translation>&amp;Upside Down</translation>
    </message>
    <message>
        <source>180</source>
        <translation>&amp;Rotate 180°</translation>
    </message>
    <message>
        <source>NormalColor</source>
        <translation>No &amp;Filter</translation>
    </message>
    <message>
        <source>Gaussian Blur</source>
        <translation>&amp;Gaussian Blur</translation>
    </message>
    <message>
        <source>Bilateral Filter</source>
        <translation>&amp;Bilateral Filter</translation>
    </message>
    <message>
        <source>Binarization</source>
        <translation>Binari&amp;zation</translation>
    </message>
    <message>
        <source>Edge Enhancements</source>
        <translation>&amp;Edge Enhancement</translation>
    </message>
    <message>
        <source>Defect Detection</source>
        <translation>&amp;Defect Detection</translation>
    </message>
    <message>
        <source>一鍵擠痘痘</source>
        <translation>Close-up preset for skin (Logitech Brio): mirrored 1920x1080, fixed focus</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>&amp;User Guide</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>&amp;About</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>DialogBox</source>
        <translation>Camera Settings</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>Auto</translation>
    </message>
    <message>
        <source>Pin the panel open</source>
        <translation>Pin the panel open</translation>
    </message>
    <message>
        <source>cbCamera</source>
        <translation>No camera</translation>
    </message>
</context>
<context>
    <name>lensorva::TMeasurementPanel</name>
    <message>
        <source>Sharpness %1   Mean %2</source>
        <translation>Sharpness %1   Mean %2</translation>
    </message>
    <message>
        <source>Clipped: %1% dark, %2% bright</source>
        <translation>Clipped: %1% dark, %2% bright</translation>
    </message>
    <message>
        <source>No picture measured yet</source>
        <translation>No picture measured yet</translation>
    </message>
</context>
<context>
    <name>lensorva::ViewController</name>
    <message>
        <source>reset to 1:1</source>
        <translation>Zoom reset to 1:1</translation>
    </message>
    <message>
        <source>&amp;Fit to Window</source>
        <translation>&amp;Fit to Window</translation>
    </message>
    <message>
        <source>Show the whole picture, scaled to the view</source>
        <translation>Show the whole picture, scaled to the view</translation>
    </message>
    <message>
        <source>Zoom; click to fit the picture to the window or show it as before (F)</source>
        <translation>Zoom; click to fit the picture to the window or show it as before (F)</translation>
    </message>
    <message>
        <source>Fit %1 %</source>
        <translation>Fit %1 %</translation>
    </message>
    <message>
        <source>%1 %</source>
        <translation>%1 %</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;View</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>Zoom</translation>
    </message>
</context>
<context>
    <name>lensorva::ViewMessages</name>
    <message>
        <source>No camera found. Connect one.</source>
        <translation>No camera found. Connect one.</translation>
    </message>
    <message>
        <source>No camera found: this user may not open %1. Add the user to the group &apos;video&apos; (sudo usermod -aG video $USER), then log in again.</source>
        <translation>No camera found: this user may not open %1. Add the user to the group &apos;video&apos; (sudo usermod -aG video $USER), then log in again.</translation>
    </message>
    <message>
        <source>%1 is in use by another program.</source>
        <translation>%1 is in use by another program.</translation>
    </message>
    <message>
        <source>%1 is in use by another program: %2 (pid %3).</source>
        <translation>%1 is in use by another program: %2 (pid %3).</translation>
    </message>
    <message>
        <source>%1 was disconnected; the picture comes back when it is plugged in again.</source>
        <translation>%1 was disconnected; the picture comes back when it is plugged in again.</translation>
    </message>
    <message>
        <source>%1 cannot be opened: permission denied. Add the user to the group &apos;video&apos; (sudo usermod -aG video $USER), then log in again.</source>
        <translation>%1 cannot be opened: permission denied. Add the user to the group &apos;video&apos; (sudo usermod -aG video $USER), then log in again.</translation>
    </message>
    <message>
        <source>%1 could not be started.</source>
        <translation>%1 could not be started.</translation>
    </message>
    <message>
        <source>%1 could not be started: %2.</source>
        <translation>%1 could not be started: %2.</translation>
    </message>
    <message>
        <source>The picture of %1 stopped. Start it again with Start.</source>
        <translation>The picture of %1 stopped. Start it again with Start.</translation>
    </message>
    <message>
        <source>The picture of %1 stopped (%2). Start it again with Start.</source>
        <translation>The picture of %1 stopped (%2). Start it again with Start.</translation>
    </message>
</context>
</TS>
