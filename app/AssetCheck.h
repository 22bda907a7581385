// The start-up check of the asset folder against its manifest (res/manifest.json).
#pragma once

#include <string>

class AssetCheck {
public:
    // The first problem with the files the manifest lists, as text naming the file ("missing file
    // X", "X is damaged (wrong size)", "X: not a readable picture", "X is damaged (wrong
    // sha256)", ...), or empty when every file is there with its size and content, and its
    // pictures and layouts load.
    static std::string firstProblem();
    // Lower-case hexadecimal SHA-256 of a file's bytes; empty when it cannot be read.
    static std::string sha256OfFile(const std::string& path);
};
