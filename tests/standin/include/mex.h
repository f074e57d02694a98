/* The in-process host stand-in: the MATLAB array and MEX interface as the library uses it, for the
   C++ tests, sanitizers and fuzzers. Written from the documented behaviour of the interface. */
#ifndef VX_STANDIN_MEX_H
#define VX_STANDIN_MEX_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct mxArray_s mxArray;
typedef size_t mwSize;
typedef size_t mwIndex;
/* Text takes two bytes per character, so a buffer from mxGetChars must be walked as mxChar and not
   as char. */
typedef char16_t mxChar;
typedef bool mxLogical;

/* An object of a user class reports mxUNKNOWN_CLASS here; it is told apart by mxGetClassName or
   mxIsClass. */
typedef enum {
  mxUNKNOWN_CLASS = 0,
  mxCELL_CLASS = 1,
  mxSTRUCT_CLASS = 2,
  mxLOGICAL_CLASS = 3,
  mxCHAR_CLASS = 4,
  mxVOID_CLASS = 5,
  mxDOUBLE_CLASS = 6,
  mxSINGLE_CLASS = 7,
  mxINT8_CLASS = 8,
  mxUINT8_CLASS = 9,
  mxINT16_CLASS = 10,
  mxUINT16_CLASS = 11,
  mxINT32_CLASS = 12,
  mxUINT32_CLASS = 13,
  mxINT64_CLASS = 14,
  mxUINT64_CLASS = 15,
  mxFUNCTION_CLASS = 16
} mxClassID;

typedef enum { mxREAL = 0, mxCOMPLEX = 1 } mxComplexity;

/* MEX */
void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);
int mexPrintf(const char* fmt, ...);
/* Does not return: it throws, so destructors in the calling C++ code run on the way out and the
   statements after the call do not. */
void mexErrMsgTxt(const char* text);
void mexErrMsgIdAndTxt(const char* id, const char* fmt, ...);
void mexWarnMsgTxt(const char* text);
void mexLock(void);
int mexAtExit(void (*fcn)(void));
void mexUnlock(void);
bool mexIsLocked(void);
/* A failure in the called function does not come back as a return value; it ends the running MEX
   call just as mexErrMsgTxt does. */
int mexCallMATLAB(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[], const char* name);
/* Returns null on success. On failure it returns an exception object with the message in it, and
   the requested outputs are null. */
mxArray* mexCallMATLABWithTrap(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[], const char* name);

/* Creation and destruction */
mxArray* mxCreateDoubleScalar(double value);
mxArray* mxCreateDoubleMatrix(mwSize m, mwSize n, mxComplexity flag);
mxArray* mxCreateLogicalScalar(mxLogical value);
mxArray* mxCreateLogicalMatrix(mwSize m, mwSize n);
mxArray* mxCreateString(const char* str);
mxArray* mxCreateNumericArray(mwSize ndim, const mwSize* dims, mxClassID classid, mxComplexity flag);
mxArray* mxCreateNumericMatrix(mwSize m, mwSize n, mxClassID classid, mxComplexity flag);
mxArray* mxCreateCellArray(mwSize ndim, const mwSize* dims);
mxArray* mxCreateCellMatrix(mwSize m, mwSize n);
mxArray* mxCreateCharMatrixFromStrings(mwSize m, const char** str);
mxArray* mxCreateStructMatrix(mwSize m, mwSize n, int nfields, const char** fieldnames);
mxArray* mxCreateStructArray(mwSize ndim, const mwSize* dims, int nfields, const char** fieldnames);
/* Null is accepted. An array held by a cell, struct or object goes with its container and must not
   be passed here. */
void mxDestroyArray(mxArray* pa);
mxArray* mxDuplicateArray(const mxArray* in);

/* Memory */
void* mxMalloc(mwSize n);
void* mxCalloc(mwSize n, mwSize size);
void mxFree(void* ptr);
/* The text is a heap block of its own that the caller gives back with mxFree. Null comes back for
   anything but a char array. */
char* mxArrayToString(const mxArray* pa);

/* Inspection */
mxClassID mxGetClassID(const mxArray* pa);
const char* mxGetClassName(const mxArray* pa);
bool mxIsClass(const mxArray* pa, const char* name);
bool mxIsCell(const mxArray* pa);
bool mxIsChar(const mxArray* pa);
bool mxIsDouble(const mxArray* pa);
bool mxIsInt32(const mxArray* pa);
bool mxIsLogical(const mxArray* pa);
bool mxIsLogicalScalarTrue(const mxArray* pa);
bool mxIsStruct(const mxArray* pa);
bool mxIsNumeric(const mxArray* pa);
bool mxIsEmpty(const mxArray* pa);
bool mxIsSparse(const mxArray* pa);
bool mxIsComplex(const mxArray* pa);
mwSize mxGetNumberOfDimensions(const mxArray* pa);
const mwSize* mxGetDimensions(const mxArray* pa);
mwSize mxGetNumberOfElements(const mxArray* pa);
size_t mxGetElementSize(const mxArray* pa);
size_t mxGetM(const mxArray* pa);
size_t mxGetN(const mxArray* pa);
void mxSetM(mxArray* pa, mwSize m);
void mxSetN(mxArray* pa, mwSize n);
int mxSetDimensions(mxArray* pa, const mwSize* dims, mwSize ndims);
void* mxGetData(const mxArray* pa);
double* mxGetPr(const mxArray* pa);
mxLogical* mxGetLogicals(const mxArray* pa);
mxChar* mxGetChars(const mxArray* pa);
double mxGetScalar(const mxArray* pa);
/* Returns 0 when the whole text and its terminator fitted, 1 otherwise. */
int mxGetString(const mxArray* pa, char* buf, mwSize buflen);

/* Cells and structs */
mxArray* mxGetCell(const mxArray* pa, mwIndex i);
/* Stores the pointer itself, so the container owns the value from then on. What the slot held
   before is not destroyed. */
void mxSetCell(mxArray* pa, mwIndex i, mxArray* value);
int mxGetNumberOfFields(const mxArray* pa);
const char* mxGetFieldNameByNumber(const mxArray* pa, int n);
int mxGetFieldNumber(const mxArray* pa, const char* name);
mxArray* mxGetField(const mxArray* pa, mwIndex i, const char* name);
void mxSetField(mxArray* pa, mwIndex i, const char* name, mxArray* value);
mxArray* mxGetFieldByNumber(const mxArray* pa, mwIndex i, int n);
void mxSetFieldByNumber(mxArray* pa, mwIndex i, int n, mxArray* value);
/* Returns the new field's number, or -1 when the field is already there or the array is not a
   struct. */
int mxAddField(mxArray* pa, const char* name);

/* Class objects */
mxArray* mxGetProperty(const mxArray* pa, mwIndex i, const char* name);
void mxSetProperty(mxArray* pa, mwIndex i, const char* name, const mxArray* value);

#ifdef __cplusplus
}
#endif

#endif
