#include "core/allocator.h"

#include <cstdlib> // defines __GLIBC__ on glibc

#if defined(__GLIBC__)
#include <link.h>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

void returnFreedMemoryToTheSystem()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void releaseProgramFilePages()
{
#if defined(__GLIBC__)
    dl_iterate_phdr(
        [](dl_phdr_info *program, size_t, void *) {
            const auto page = uintptr_t(sysconf(_SC_PAGESIZE));
            for (int i = 0; i < program->dlpi_phnum; ++i) {
                const ElfW(Phdr) &segment = program->dlpi_phdr[i];
                // Read-only loaded segments hold only what the file holds.
                if (segment.p_type != PT_LOAD || (segment.p_flags & PF_W) || segment.p_filesz != segment.p_memsz) {
                    continue;
                }
                const uintptr_t begin = (program->dlpi_addr + segment.p_vaddr) & ~(page - 1);
                const uintptr_t end = (program->dlpi_addr + segment.p_vaddr + segment.p_memsz) & ~(page - 1);
                if (end > begin) {
                    madvise(reinterpret_cast<void *>(begin), end - begin, MADV_DONTNEED);
                }
            }
            return 1; // the first object listed is the program itself
        },
        nullptr);
#endif
}
