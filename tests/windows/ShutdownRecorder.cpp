// Stands in for the system's shutdown tool: appends where it was started from,
// its whole command line and each argument as the runtime splits it, as UTF-8
// lines, to the file VELKOR_RECORD_FILE names, and ends at once.
#include <windows.h>

#include <shellapi.h>

#include <string>

namespace {

std::string utf8(const wchar_t* text) {
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1)
        return {};
    std::string out(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
    out.resize(static_cast<std::size_t>(size) - 1);
    return out;
}

} // namespace

int main() {
    wchar_t recordName[MAX_PATH];
    const DWORD nameLength = ::GetEnvironmentVariableW(L"VELKOR_RECORD_FILE", recordName, MAX_PATH);
    if (nameLength == 0 || nameLength >= MAX_PATH)
        return 2;
    wchar_t module[MAX_PATH];
    ::GetModuleFileNameW(nullptr, module, MAX_PATH);
    const wchar_t* line = ::GetCommandLineW();
    std::string record = "module " + utf8(module) + "\n" + "line " + utf8(line) + "\n";
    int count = 0;
    wchar_t** argv = ::CommandLineToArgvW(line, &count);
    for (int i = 0; argv && i < count; ++i)
        record += "arg " + utf8(argv[i]) + "\n";
    ::LocalFree(argv);
    record += "end\n";
    const HANDLE file = ::CreateFileW(recordName, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 3;
    DWORD written = 0;
    const BOOL ok = ::WriteFile(file, record.data(), static_cast<DWORD>(record.size()), &written, nullptr);
    ::CloseHandle(file);
    return ok && written == record.size() ? 0 : 4;
}
