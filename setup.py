"""pip install . : the Python module omvik, built by the project's CMake.

No package index is needed: setuptools, pybind11 and numpy are taken as the
system has them, so install without build isolation, e.g. on Debian:
    python3 -m venv --system-site-packages venv
    venv/bin/pip install --no-build-isolation .
"""

import os
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = os.path.dirname(os.path.abspath(__file__))


class CMakeBuild(build_ext):
    """Builds the extension and omvik-chem with CMake, and puts both in the package."""

    def build_extension(self, ext):
        build = os.path.join(os.path.abspath(self.build_temp), "cmake")
        jobs = str(min(6, len(os.sched_getaffinity(0)) or 1))
        subprocess.run(["cmake", "-S", ROOT, "-B", build, "-DCMAKE_BUILD_TYPE=Release", "-DOMVIK_PYTHON=ON",
                        "-DOMVIK_BUILD_TESTS=OFF", "-DOMVIK_BUILD_BENCH=OFF", f"-DPython3_EXECUTABLE={sys.executable}"],
                       check=True)
        subprocess.run(["cmake", "--build", build, "-j", jobs, "--target", "_omvik", "omvik_python_files"], check=True)
        package = os.path.join(build, "python", "omvik")
        built = os.path.join(package, os.path.basename(self.get_ext_filename(ext.name)))
        if not os.path.exists(built):
            sys.exit(f"CMake did not build the module {built}: is pybind11-dev installed?")
        target = os.path.dirname(os.path.abspath(self.get_ext_fullpath(ext.name)))
        os.makedirs(target, exist_ok=True)
        shutil.copy2(built, target)
        helper = os.path.join(package, "omvik-chem")
        if os.path.exists(helper):
            shutil.copy2(os.path.realpath(helper), os.path.join(target, "omvik-chem"))


setup(
    name="omvik",
    version="0.1.0",
    description="Exact subgraph search in collections of small labelled graphs",
    packages=["omvik"],
    package_dir={"": "python"},
    ext_modules=[Extension("omvik._omvik", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
    install_requires=["numpy"],
    python_requires=">=3.9",
)
