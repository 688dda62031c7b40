// Shared-memory blocks: argument checks, size bounds, and bytes seen by a second process.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "sharedmemory/SharedMemory.h"

namespace {

std::string uniqueName(const char* what)
{
    static int counter = 0;
    return "/zq_shm_test_" + std::to_string(getpid()) + "_" + what + "_" + std::to_string(++counter);
}

// Runs body in a child process and returns its exit code.
template <class Body>
int inChild(Body body)
{
    const pid_t pid = fork();
    if (pid == 0)
        _exit(body());
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 255;
}

}  // namespace

TEST(SharedMemory, RefusesMissingNamesAndSizes)
{
    SharedMemory memory;
    EXPECT_FALSE(memory.open("", true, 100));
    EXPECT_FALSE(memory.open(nullptr, false, 0));
    EXPECT_FALSE(memory.open(uniqueName("nosize").c_str(), true, 0));
    EXPECT_FALSE(memory.open(uniqueName("absent").c_str(), false, 0));
    EXPECT_EQ(memory.bufferAddress(), nullptr);
    EXPECT_FALSE(memory.write("x", 1));
}

TEST(SharedMemory, AnExistingBlockIsNotReused)
{
    const std::string name = uniqueName("excl");
    SharedMemory first, second;
    ASSERT_TRUE(first.open(name.c_str(), true, 64));
    EXPECT_FALSE(second.open(name.c_str(), true, 64));
    EXPECT_EQ(second.bufferAddress(), nullptr);
    // The failed creator must not remove the first creator's name.
    second.close();
    SharedMemory reader;
    EXPECT_TRUE(reader.open(name.c_str(), false, 0));
}

TEST(SharedMemory, WriteStaysWithinTheBlock)
{
    const std::string name = uniqueName("write");
    SharedMemory memory;
    ASSERT_TRUE(memory.open(name.c_str(), true, 1000));
    std::vector<uint8_t> bytes(1001, 0xAB);
    std::memset(memory.bufferAddress(), 0, 1000);
    EXPECT_FALSE(memory.write(bytes.data(), 1001));
    EXPECT_EQ(static_cast<uint8_t*>(memory.bufferAddress())[0], 0);
    EXPECT_TRUE(memory.write(bytes.data(), 1000));
    EXPECT_EQ(static_cast<uint8_t*>(memory.bufferAddress())[999], 0xAB);

    // A reader may map less than the block, never more.
    SharedMemory smaller, larger;
    EXPECT_TRUE(smaller.open(name.c_str(), false, 10));
    EXPECT_EQ(smaller.size(), 10);
    EXPECT_FALSE(smaller.write(bytes.data(), 11));
    EXPECT_FALSE(larger.open(name.c_str(), false, 2000));

    char out[256] = {};
    memory.getName(out);
    EXPECT_EQ(std::string(out), name);
}

TEST(SharedMemory, BytesCrossToAnotherProcessAndBack)
{
    const std::string name = uniqueName("cross");
    SharedMemory creator;
    ASSERT_TRUE(creator.open(name.c_str(), true, 1000));
    const char hello[] = "from the creator";
    ASSERT_TRUE(creator.write(hello, sizeof(hello)));

    const int code = inChild([&] {
        SharedMemory reader;
        if (!reader.open(name.c_str(), false, 0))
            return 1;
        if (reader.size() != 1000)
            return 2;
        if (std::strcmp(static_cast<char*>(reader.bufferAddress()), hello) != 0)
            return 3;
        const char reply[] = "from the reader";
        if (!reader.write(reply, sizeof(reply)))
            return 4;
        reader.close();
        return 0;
    });
    ASSERT_EQ(code, 0);
    EXPECT_STREQ(static_cast<char*>(creator.bufferAddress()), "from the reader");

    // A reader's close leaves the name; the creator's close removes it.
    SharedMemory again;
    EXPECT_TRUE(again.open(name.c_str(), false, 0));
    again.close();
    creator.close();
    creator.close();
    EXPECT_EQ(inChild([&] {
        SharedMemory late;
        return late.open(name.c_str(), false, 0) ? 1 : 0;
    }), 0);
}
