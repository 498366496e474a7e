#pragma once
// rdkit-data's test files, read by the tests only: the same 47 molecules of
// Fastcluster's test set as SD records and as SMILES. Tests that need them
// skip where the package is not installed.

#include <filesystem>
#include <string>

inline const std::filesystem::path kRdkitTestData = "/usr/share/RDKit/Contrib/Fastcluster/testdata";
inline const std::string kCdk2Sdf = (kRdkitTestData / "cdk2.sdf").string();
inline const std::string kConvertedSmi = (kRdkitTestData / "converted.smi").string();

#define SKIP_WITHOUT_RDKIT_DATA()                                                      \
    if (!std::filesystem::exists(kCdk2Sdf) || !std::filesystem::exists(kConvertedSmi)) \
    GTEST_SKIP() << "rdkit-data is not installed"
