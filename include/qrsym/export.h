/*
 * qrsym: how the library's functions are declared (QRSYM_API, QRSYM_CALL),
 * shared by qrsym/qrsym.h and qrsym/workspace.h. Names nothing else.
 *
 * Compiles as C99 and as C++.
 */
#ifndef QRSYM_EXPORT_H
#define QRSYM_EXPORT_H

#if defined(_WIN32)
#if defined(QRSYM_BUILDING_LIBRARY) || defined(QRSYM_STATIC)
#define QRSYM_API
#else
#define QRSYM_API __declspec(dllimport)
#endif
#define QRSYM_CALL __stdcall /* WINAPI */
#elif defined(__GNUC__)
#define QRSYM_API __attribute__((visibility("default")))
#define QRSYM_CALL
#else
#define QRSYM_API
#define QRSYM_CALL
#endif

#endif /* QRSYM_EXPORT_H */
