#include "project/plan_files.h"

#include "disk/sector_chain.h"
#include "files/file_io.h"
#include "programs/program_read.h"

namespace pw {

PlannedFile readPlannedFile(const std::string& path) {
  PlannedFile out;
  out.path = path;
  out.name = fileNamePart(path);
  // A file larger than every data block together can only end in "disk
  // full"; it is not read into memory for that.
  ProgramRead read = readProgram(path, kLargestFittingFile);
  if (read.error) {
    out.state = PlannedFile::State::Unreadable;
    out.error = std::move(read.error->text);
    return out;
  }
  if (!read.facts) return out;  // no file at the path
  out.facts = *read.facts;
  if (!read.whole) {
    out.state = PlannedFile::State::TooLarge;
    return out;
  }
  out.state = PlannedFile::State::Ready;
  out.bytes = std::move(read.bytes);
  return out;
}

std::vector<PlannedFile> readPlannedFiles(const FileList& list) {
  std::vector<PlannedFile> files;
  files.reserve(list.paths.size());
  for (const auto& path : list.paths) files.push_back(readPlannedFile(path));
  return files;
}

}  // namespace pw
