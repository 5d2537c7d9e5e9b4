#pragma once
// The security-copy dialogs in the gallery; part of RegisterBackupGallery.
class TGallery;

void RegisterSecCopyGallery(TGallery& gallery);
