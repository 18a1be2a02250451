// read_shortcut FILE: prints what a shell shortcut starts, one line each: the target, its arguments, the
// working folder and the icon as "path,index", read through the Shell's own IShellLink, as Explorer reads
// them. The installer test runs it under Wine on the Start menu entry.
#include <windows.h>

#include <objbase.h>
#include <shlobj.h>

#include <cstdio>

namespace {

void printLine(const wchar_t* text) {
    char utf8[4 * MAX_PATH];
    if (WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof utf8, nullptr, nullptr) == 0) {
        utf8[0] = '\0';
    }
    std::printf("%s\n", utf8);
}

bool printShortcut(const wchar_t* file) {
    IShellLinkW* link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&link)))) {
        return false;
    }
    IPersistFile* persist = nullptr;
    bool read = SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist)));
    if (read) {
        read = SUCCEEDED(persist->Load(file, STGM_READ));
        persist->Release();
    }
    wchar_t target[MAX_PATH] = L"";
    wchar_t arguments[MAX_PATH] = L"";
    wchar_t folder[MAX_PATH] = L"";
    wchar_t icon[MAX_PATH] = L"";
    int iconIndex = 0;
    read = read && SUCCEEDED(link->GetPath(target, MAX_PATH, nullptr, SLGP_RAWPATH)) &&
           SUCCEEDED(link->GetArguments(arguments, MAX_PATH)) &&
           SUCCEEDED(link->GetWorkingDirectory(folder, MAX_PATH)) &&
           SUCCEEDED(link->GetIconLocation(icon, MAX_PATH, &iconIndex));
    link->Release();
    if (read) {
        printLine(target);
        printLine(arguments);
        printLine(folder);
        wchar_t iconLine[MAX_PATH + 16];
        wsprintfW(iconLine, L"%s,%d", icon, iconIndex);
        printLine(iconLine);
    }
    return read;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: read_shortcut FILE\n");
        return 2;
    }
    wchar_t file[MAX_PATH];
    if (MultiByteToWideChar(CP_ACP, 0, argv[1], -1, file, MAX_PATH) == 0 || FAILED(CoInitialize(nullptr))) {
        std::fprintf(stderr, "read_shortcut: cannot start\n");
        return 1;
    }
    bool read = printShortcut(file);
    CoUninitialize();
    if (!read) {
        std::fprintf(stderr, "read_shortcut: %s is no shortcut that the shell can read\n", argv[1]);
        return 1;
    }
    return 0;
}
