#include "platform/program_module.h"

#include <dlfcn.h>

#include "platform/file_name_codec.h"
#include "platform/path_probes.h"

QByteArray ModuleBeside(const QByteArray& executable, const char* fileName) {
  const qsizetype slash = executable.lastIndexOf('/');
  if (slash < 0) return QByteArray();
  return executable.left(slash + 1) + fileName;
}

void* LoadModuleEntry(const QByteArray& path, const char* entry, QString& error) {
  error.clear();
  // A name without "/" would be looked for along the library search path.
  if (!path.startsWith('/')) {
    error =
        QStringLiteral("no absolute path to the windows module: \"%1\"").arg(DecodeFileName(path));
    return nullptr;
  }
  // RTLD_LOCAL: the module's names stay its own; RTLD_NOW: a module that does not fit
  // this program fails here, not in the middle of a run.
  void* module = ::dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    error = QString::fromLocal8Bit(::dlerror());
    return nullptr;
  }
  void* found = ::dlsym(module, entry);
  if (!found) {
    error = QString::fromLocal8Bit(::dlerror());
    ::dlclose(module);
  }
  return found;
}

void* LoadModuleBesideProgram(const char* fileName, const char* entry, QString& error) {
  error.clear();
  const QByteArray self = OwnExecutablePath();
  if (self.isEmpty()) return nullptr;
  return LoadModuleEntry(ModuleBeside(self, fileName), entry, error);
}
