// The folder-tree scenario that the native and the Windows convert tests share: the tree converted
// with one job and with several, each into its own folder with tree.blocked's output already there.
#pragma once

#include <string>

#include "tests/tool/ConvertTree.h"

// Runs both conversions (with -v) and checks that they agree (the same lines in the same order,
// the same exit status 1, the same files) and that the one-job run converted every picture of the
// tree in walk order, upright, skipped the other files and failed the colliding and blocked ones.
void ExpectJobsAgreeOnTree(const TempFolder& folder, const ConvertTree& tree, int jobs);

// Fails the current test unless the PNG at png shows, upright, the pixels the packed file decodes to.
void ExpectPngShows(const std::string& png, const std::string& packed);
