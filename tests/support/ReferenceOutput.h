#pragma once

#include <string>
#include <vector>

namespace PyrixTest
{
// Recorded outputs of the whole chain and of every model, kept under
// tests/reference/<suite>/<name>.txt, so that restructuring work proves it
// leaves the sound exactly as it was.
//
// A file holds the number of samples, a 64-bit FNV-1a hash of their exact
// bytes and an excerpt of 256 evenly spaced samples (printed so that they
// read back exactly). The comparison is bit for bit: the hash must match.
// On a mismatch the excerpt shows how large the difference is.
//
// PYRIX_WRITE_REFERENCE_OUTPUT=1 writes the files instead of comparing (after
// a deliberate change of the sound: run the reference tests once with it and
// commit tests/reference). PYRIX_REFERENCE_TOLERANCE=<relative> (e.g. 1e-12)
// accepts an excerpt within that distance, relative to the excerpt's peak,
// instead of the exact bytes, for a change of the order of floating-point
// operations.
void checkReferenceOutput(const std::string& suite, const std::string& name, const std::vector<float>& samples);
void checkReferenceOutput(const std::string& suite, const std::string& name, const std::vector<double>& samples);
}
