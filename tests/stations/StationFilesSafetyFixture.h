#pragma once

#include <QString>
#include <functional>
#include <gtest/gtest.h>

namespace station_files {

enum class Reader { Import, Restore };

// A file that is not what it seems, read by the import or the restore.
struct HostileCase {
    const char* name;
    // Puts the file at `path`, or names another path in its place.
    std::function<void(QString& path)> make;
    Reader reader;
};

class HostileFile : public ::testing::TestWithParam<HostileCase> {};

} // namespace station_files
