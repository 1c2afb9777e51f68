// Holds a file open as another program would (an editor, a virus scanner)
// until its standard input closes:
//   velkor_file_holder FILE share-delete|no-share-delete
// It says "held" on standard output once the file is open, and ends with 0
// after it let go; 2 when the file could not be opened.
#include <windows.h>

#include <cstdio>
#include <cwchar>

int main() {
    int argc = 0;
    LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    if (argv == nullptr || argc != 3)
        return 1;
    DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
    if (std::wcscmp(argv[2], L"share-delete") == 0)
        share |= FILE_SHARE_DELETE;
    else if (std::wcscmp(argv[2], L"no-share-delete") != 0)
        return 1;
    const HANDLE file = ::CreateFileW(argv[1], GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        std::printf("not held: %lu\n", ::GetLastError());
        return 2;
    }
    std::printf("held\n");
    std::fflush(stdout);
    char buffer[64];
    DWORD read = 0;
    const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
    while (::ReadFile(input, buffer, sizeof buffer, &read, nullptr) && read > 0) {
    }
    ::CloseHandle(file);
    ::LocalFree(argv);
    return 0;
}
