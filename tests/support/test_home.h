#pragma once
// A home of its own: a fresh folder below the temporary folder with the user folders a
// program of the suite looks at (home, settings, data, cache, state and the private
// runtime folder), and HOME and the XDG variables pointed at them (the session bus at a
// socket that does not exist), so that nothing a test does reaches the user's real home,
// settings, archive-attribute store or desktop session.
//
// The test main makes one for the whole test program before anything else runs, and
// the fresh-start listener one for each test. Main thread only.
#include <QString>

#include "platform/testing/scratch_dir.h"

class TTestHome final {
 public:
  // Creates the folders and sets the variables. A home that cannot be created leaves
  // the variables as they are and is not valid.
  TTestHome();
  // Removes the folders; the variables are left to whoever set the ones before.
  ~TTestHome() = default;
  TTestHome(const TTestHome&) = delete;
  TTestHome& operator=(const TTestHome&) = delete;

  bool isValid() const { return m_valid; }
  // The folder that holds the user folders.
  QString path() const { return m_root.path(); }

 private:
  TScratchDir m_root;
  bool m_valid = false;
};
