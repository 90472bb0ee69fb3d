#pragma once

// Where the noise tests find the real libmufflet, its fixture models and the stub libraries
// (paths relative to the test program's folder, set by the build).
#include <QDir>
#include <QFileInfo>
#include <QString>

namespace tuvo::testing {

inline QString noiseBuildPath(const char *relative) {
  return QFileInfo(QDir::current().filePath(QString::fromUtf8(relative))).absoluteFilePath();
}

#ifdef TUVO_MUFFLET_LIBRARY
inline QString realMuffletLibrary() { return noiseBuildPath(TUVO_MUFFLET_LIBRARY); }
#endif
#ifdef TUVO_MUFFLET_FIXTURES
inline QString muffletFixture(const QString &name) {
  return noiseBuildPath(TUVO_MUFFLET_FIXTURES) + u'/' + name;
}
#endif
#ifdef TUVO_MUFFLET_STUBS
inline QString muffletStub(const QString &variant) {
  return noiseBuildPath(TUVO_MUFFLET_STUBS) + u"/libmufflet_"_qs + variant + u".so"_qs;
}
#endif

}  // namespace tuvo::testing
