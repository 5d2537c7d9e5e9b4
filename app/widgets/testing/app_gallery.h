#pragma once
// korvane's main window in the gallery (tests/support/widgets/gallery.h): its pages,
// its menus and its dialogs over a small table of sample tasks.
class TGallery;

void RegisterAppGallery(TGallery& gallery);
