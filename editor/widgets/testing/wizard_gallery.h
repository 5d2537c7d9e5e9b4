#pragma once
// The new-task wizard in the gallery: its start page and each step, the destination
// both local and on an FTP server, the method on both pages, the schedule in two modes.
class TGallery;

void RegisterWizardGallery(TGallery& gallery);
