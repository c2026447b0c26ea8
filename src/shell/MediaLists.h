// The media sections of the settings file turned into lists of paths.
#pragma once

#include <string>

#include "shell/Settings.h"

// Fills `list` from the entries of `section`, resolving each one; picture
// folders are replaced by the pictures they hold.
void LoadMediaList(const std::string& section, TStringList& list);
// True when the stored entry is usable; may replace it with the path where the
// file was found (the saver's folder, then the builder's sample folder).
bool ResolveMediaEntry(std::string& entry);
// Appends the JPEG, then GIF, then bitmap files of `folder` to PictureList,
// skipping paths the list already holds.
void ExpandPictureFolder(const std::string& folder);
// Lists the plain files of `folder` matching `mask`; without `keepExtension`
// each name loses its extension.
void ListFilesByMask(const std::string& folder, const std::string& mask, TStringList& list,
                     bool keepExtension);
