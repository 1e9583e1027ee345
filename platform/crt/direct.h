// Folder calls of the C runtime over Windows paths (mapped by MapPath).
// Each answers 0, or -1 with errno set.
#pragma once

int _chdir(const char* path);
int _mkdir(const char* path);
int _rmdir(const char* path);
// The current folder as a host path; NULL (errno ERANGE) when it does not
// fit buffer of size bytes.
char* _getcwd(char* buffer, int size);
