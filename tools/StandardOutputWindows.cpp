#include "StandardOutput.h"

#include <cstdio>
#include <fcntl.h>
#include <io.h>

bool writeExactlyToStdout(const QByteArray& bytes) {
    // Standard output starts in text mode, which turns every LF into CR LF.
    std::fflush(stdout);
    if (_setmode(_fileno(stdout), _O_BINARY) == -1)
        return false;
    const auto size = static_cast<size_t>(bytes.size());
    return std::fwrite(bytes.constData(), 1, size, stdout) == size && std::fflush(stdout) == 0;
}
