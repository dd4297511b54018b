// Files and drives: DOS paths on the host, random-access files of fixed records (kept
// in memory while open, written back atomically), whole-file images, text files, and
// the DOS error numbers their failures carry.
#pragma once

#include "platform/files/append_file.h"
#include "platform/files/dos_error.h"
#include "platform/files/file_identity.h"
#include "platform/files/file_image.h"
#include "platform/files/paths.h"
#include "platform/files/random_file.h"
#include "platform/files/text_file.h"
