#pragma once
// The sample set-ups of the kit's windows for the gallery (tests/support/widgets/gallery.h).
class TGallery;

void RegisterUiGallery(TGallery& gallery);
// The list windows and list dialogs; part of RegisterUiGallery.
void RegisterUiListGallery(TGallery& gallery);
// The alternating-schedule dialog; part of RegisterUiGallery.
void RegisterUiScheduleGallery(TGallery& gallery);
// The folder selection dialog; part of RegisterUiGallery.
void RegisterUiFolderGallery(TGallery& gallery);
// The desktop shortcut dialog and the information window; part of RegisterUiGallery.
void RegisterUiShortcutGallery(TGallery& gallery);
