/* Test stand-in for the MML player: records the command line it was started
   with, so tests can check exactly what the player would receive through Wine.
   Writes, for the path prefix in ORVEL_STANDIN_OUT:
     <prefix>.w     GetCommandLineW() as UTF-8
     <prefix>.a     raw bytes of GetCommandLineA() (ANSI code page, e.g. 932)
     <prefix>.argv  CommandLineToArgvW() of the wide line, one arg per line, UTF-8
   then exits 0 at once. With ORVEL_STANDIN_FAIL set to "<code>:<line>", it
   writes the line (when there is one) to its error output and exits with
   the code instead, as a player that cannot start does. With
   ORVEL_STANDIN_TICKS set to a count, it plays that many ticks of 200 ms
   instead, each written to its output and its error output and appended
   as a line to <prefix>.ticks, and exits 0; it stops at the first write
   that fails, with 9, as a player that checks its writes does.
   Built by the tests with x86_64-w64-mingw32-gcc: the test machines run no
   32-bit code, so the stand-in is a 64-bit program; what Wine hands over on
   the command line is the same for both. */
#include <windows.h>
#include <shellapi.h>
#include <stdlib.h>
#include <string.h>

/* Temp name then rename, so a test polling for the file never reads half. */
static void put(const wchar_t* prefix, const wchar_t* ext, const char* buf, int len)
{
    wchar_t dst[1024], tmp[1040];
    DWORD done = 0;
    HANDLE h;
    if (wcslen(prefix) + 16 > 1024)
        return;
    wcscpy(dst, prefix);
    wcscat(dst, ext);
    wcscpy(tmp, dst);
    wcscat(tmp, L".tmp");
    h = CreateFileW(tmp, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return;
    WriteFile(h, buf, (DWORD)len, &done, NULL);
    CloseHandle(h);
    MoveFileExW(tmp, dst, MOVEFILE_REPLACE_EXISTING);
}

/* UTF-16 to UTF-8 appended at out+pos; returns new length. */
static int utf8(const wchar_t* s, char* out, int pos, int cap)
{
    int n = WideCharToMultiByte(CP_UTF8, 0, s, -1, out + pos, cap - pos, NULL, NULL);
    return n > 0 ? pos + n - 1 : pos; /* drop the terminating NUL */
}

/* "<text><n>\n" into line; returns its length. */
static int numbered(char* line, const char* text, int n)
{
    char digits[12];
    int len = (int)strlen(text), k = 0;
    strcpy(line, text);
    do
        digits[k++] = (char)('0' + n % 10);
    while ((n /= 10) > 0);
    while (k > 0)
        line[len++] = digits[--k];
    line[len++] = '\n';
    return len;
}

/* The ticks; 0, or 9 when a write failed. */
static int play(const wchar_t* prefix, int count)
{
    wchar_t name[1040];
    char line[32];
    int i;
    if (wcslen(prefix) + 16 > 1024)
        return 0;
    wcscpy(name, prefix);
    wcscat(name, L".ticks");
    for (i = 1; i <= count; i++) {
        DWORD done = 0;
        HANDLE h;
        int len = numbered(line, "tick ", i);
        if (!WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), line, (DWORD)len, &done, NULL) ||
            !WriteFile(GetStdHandle(STD_ERROR_HANDLE), line, (DWORD)len, &done, NULL))
            return 9;
        h = CreateFileW(name, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_ALWAYS,
                        FILE_ATTRIBUTE_NORMAL, NULL);
        if (h != INVALID_HANDLE_VALUE) {
            len = numbered(line, "", i);
            WriteFile(h, line, (DWORD)len, &done, NULL);
            CloseHandle(h);
        }
        Sleep(200);
    }
    return 0;
}

int main(void)
{
    wchar_t prefix[1024];
    const wchar_t* w = GetCommandLineW();
    const char* a = GetCommandLineA();
    wchar_t** argv;
    int argc = 0, i, len, cap = 65536;
    char* buf = malloc(cap);

    if (!buf)
        return 0;
    if (!GetEnvironmentVariableW(L"ORVEL_STANDIN_OUT", prefix, 1024))
        return 0;

    len = utf8(w, buf, 0, cap);
    put(prefix, L".w", buf, len);
    put(prefix, L".a", a, (int)strlen(a));

    len = 0;
    argv = CommandLineToArgvW(w, &argc);
    for (i = 0; argv && i < argc && len < cap - 2; i++) {
        len = utf8(argv[i], buf, len, cap - 1);
        buf[len++] = '\n';
    }
    put(prefix, L".argv", buf, len);

    if (GetEnvironmentVariableA("ORVEL_STANDIN_TICKS", buf, cap))
        return play(prefix, atoi(buf));

    if (GetEnvironmentVariableA("ORVEL_STANDIN_FAIL", buf, cap)) {
        char* line = strchr(buf, ':');
        DWORD done = 0;
        if (line && line[1]) {
            strcat(line, "\n");
            WriteFile(GetStdHandle(STD_ERROR_HANDLE), line + 1, (DWORD)strlen(line + 1), &done, NULL);
        }
        return atoi(buf);
    }
    return 0;
}
