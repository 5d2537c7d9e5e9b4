#pragma once
// The editor's selection pages (subfolder tree, file types, type lists) and their
// dialogs in the gallery.
class TGallery;

void RegisterSelectionGallery(TGallery& gallery);
