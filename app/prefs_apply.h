#pragma once
// What follows a confirmed preferences dialog outside its windows: the user's choice
// of settings folder in the registry stand-in, the move of the settings files to it,
// saving, and the folders in use. Main thread.
#include <QString>

#include "foundation/registry.h"

class TGlobalSettings;

// The settings folder the user chose ("IniPath") when it names an existing folder,
// with a trailing "/"; else empty.
QString ChosenIniPath(const TRegistryStandIn& registry);

// Stores folder as the user's choice of settings folder, or forgets the choice (the
// whole key) when folder is empty. Returns the settings file that follows: in folder,
// else in defaultFolder. A registry file that cannot be written is not reported.
QString SetIniPathRegistry(const QString& folder, const QString& defaultFolder,
                           const TRegistryStandIn& registry);

// Applies the confirmed program settings: when newIniName differs from the settings
// file in use, the settings and configuration files are copied to their new names
// (copy errors are ignored) and used from now on; the update settings are saved when
// updateChanged; the settings file is written; the folders in use follow the settings.
void ApplyPreferences(TGlobalSettings& settings, const QString& newIniName, bool updateChanged);
