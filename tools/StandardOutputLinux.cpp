/*
 * Sends bytes to stdout unaltered and reports success.
 */
#include "StandardOutput.h"

#include <cstdio>

bool writeExactlyToStdout(const QByteArray& bytes) {
    const auto size = static_cast<size_t>(bytes.size());
    // The flush surfaces write errors that buffering would hide.
    return std::fwrite(bytes.constData(), 1, size, stdout) == size && std::fflush(stdout) == 0;
}
