// The OpenGL and GLU functions the program calls, taken from the system's libraries when the
// first context is opened, not with the program: those libraries, and the driver they bring,
// would otherwise be loaded at every start, 3D view or none. Every call goes through the one
// table here: hgl_gl().glClear(...).
#pragma once

#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

#include "host/code/code.h"

// Every function of the table, each named once: the table's members and the names looked up.
// clang-format off
#define HGL_FUNCTIONS(F)                                                                                               \
    F(glBegin) F(glBindFramebuffer) F(glBindRenderbuffer) F(glBindTexture) F(glBlendFunc) F(glBlitFramebuffer)         \
    F(glCheckFramebufferStatus) F(glClear) F(glClearColor) F(glClearDepth) F(glColor3f) F(glCullFace)                  \
    F(glDeleteTextures) F(glDepthFunc) F(glDepthRange) F(glDisable) F(glDisableClientState) F(glDrawElements)          \
    F(glEnable) F(glEnableClientState) F(glEnd) F(glFinish) F(glFlush) F(glFogf) F(glFogfv) F(glFogi)                  \
    F(glFramebufferRenderbuffer) F(glFrontFace) F(glGenFramebuffers) F(glGenRenderbuffers) F(glGenTextures)            \
    F(glGetError) F(glGetFloatv) F(glGetIntegerv) F(glGetString) F(glGetTexLevelParameteriv) F(glHint)                 \
    F(glInitNames) F(glIsEnabled) F(glLightModelfv) F(glLightModeli) F(glLightf) F(glLightfv) F(glLoadIdentity)        \
    F(glLoadName) F(glLockArraysEXT) F(glMaterialf) F(glMaterialfv) F(glMatrixMode) F(glMultMatrixd)                   \
    F(glMultMatrixf) F(glNormal3f) F(glNormal3fv) F(glNormalPointer) F(glPixelStorei) F(glPolygonMode)                 \
    F(glPopMatrix) F(glPopName) F(glPushMatrix) F(glPushName) F(glReadPixels) F(glRenderMode)                         \
    F(glRenderbufferStorage) F(glRenderbufferStorageMultisample) F(glRotated) F(glRotatef) F(glScalef) F(glScissor)    \
    F(glSelectBuffer) F(glShadeModel) F(glTexCoord2f) F(glTexCoordPointer) F(glTexEnvi) F(glTexImage2D)                \
    F(glTexParameteri) F(glTranslatef) F(glUnlockArraysEXT) F(glVertex3f) F(glVertex3fv) F(glVertexPointer)            \
    F(glViewport) F(gluBuild2DMipmaps) F(gluErrorString) F(gluPerspective) F(gluPickMatrix) F(gluScaleImage)
// clang-format on

struct HGL_FUNCTIONS_TYPE {
    HGL_FUNCTIONS(HC_FUNCTION_MEMBER)
};

// Loads the OpenGL and GLU libraries at the first call; false, for the rest of the process,
// when one of them (or a function of the table) is missing: no context can then be opened.
bool hgl_library_load_f();
// The table; called only with a context open (every context is made after
// hgl_library_load_f() answered true).
const HGL_FUNCTIONS_TYPE& hgl_gl();
