#pragma once
// The option dialogs of the task editor and the tools in the gallery: log, mail and its
// test status, FTP with its proxy and folder browser, external programs and the placeholder
// picker.
class TGallery;

void RegisterOptionDialogsGallery(TGallery& gallery);
