// Reads the first level of a source folder as the editor's subfolder tree does (the
// listing, the nodes with their icons, then a click on the root that tags every folder)
// and prints the folders shown and the milliseconds each step took. Driven by
// bench/subdir_level.
#include <QElapsedTimer>
#include <cstdio>

#include "editor/subdir_listing.h"
#include "editor/subdir_tree.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: kv_subdir_tree_bench <folder>\n");
    return 2;
  }
  const QString root = QString::fromLocal8Bit(argv[1]);
  QElapsedTimer timer;
  timer.start();
  const std::vector<TListedFolder> listing = ListSubfolders(root);
  const qint64 listed = timer.nsecsElapsed();
  TSubDirList tags;
  TSubDirTree tree;
  tree.Build(root, &tags, TSubDirMode::sdmNormal, false);
  tree.SetChildren(tree.Root(), listing, false);
  const qint64 shown = timer.nsecsElapsed();
  tree.ToggleNode(tree.Root());
  const qint64 tagged = timer.nsecsElapsed();
  std::printf("folders %zu list %.1f ms nodes %.1f ms tag-all %.1f ms total %.1f ms\n",
              tree.Node(tree.Root()).Children.size(), listed / 1e6, (shown - listed) / 1e6,
              (tagged - shown) / 1e6, tagged / 1e6);
  return tags.size() == static_cast<qsizetype>(listing.size()) ? 0 : 1;
}
